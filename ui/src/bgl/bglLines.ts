// One line of BGL text read as its writers write it. Both readers, the import tool's and the
// assistant's, read lines here and differ only in what they make of them.

import { pinRefName } from "./bglFormat";

// Each pattern is anchored and its parts cannot overlap, so a line is matched in one pass.
// A node's name runs to the last quote of its line, so it may hold quotes.
const NODE_LINE = /^\[([^\]]+)\]\s+(\S+)\s+"([\s\S]*)"([\s\S]*)$/;
// A pin's name may be empty (the editor leaves some pins unlabelled), and a pin that shares its
// name with an earlier pin of the node carries its count after the name: "Error" #2.
const PIN_LINE =
  /^(in|out)\s+([^\s"]+)(?:\s+([^\s"]+))?\s+"([^"]*)"(?:\s+#([1-9]\d*)(?!\S))?([\s\S]*)$/;
const LINK = /^(->|<-)\s*([^.\s][^.]*)\.([\s\S]*)$/;
const REFERENCE = /^(\w+)\.([\s\S]*)$/;
// An execution output may list its targets on one line: "-> A_1.execute, -> B_1.execute".
const NEXT_TARGET = /\s*,\s*(?=->)/;

export interface NodeLine {
  id: string;
  type: string;
  name: string;
  /** What follows the name, trimmed: nothing, or a position as the writers put it. */
  after: string;
}

/** `[id] Type "Name"` and what follows the name, from a trimmed line. */
export function readNodeLine(line: string): NodeLine | undefined {
  const match = NODE_LINE.exec(line);
  if (!match) return undefined;
  const [, id, type, name, after] = match;
  return { id, type, name, after: after.trim() };
}

/** A pin named by its node's id and its own name. */
export interface PinEnd {
  node: string;
  pin: string;
}

export interface PinLink {
  /** "->" runs from the line's pin to the other, "<-" from the other into the line's pin. */
  arrow: "->" | "<-";
  other: PinEnd;
}

export interface PinLine {
  direction: "input" | "output";
  /** The container code, when the line gives one before the type. */
  container?: string;
  type: string;
  name: string;
  /** Which pin of this name on the node the line is: 1 unless the line counts it. */
  ordinal: number;
  /** What a link names the pin by: its name, with its count when not the first. */
  refName: string;
  /** The text after "=", when the line gives a default. */
  defaultValue?: string;
  links: PinLink[];
  /** False when something after the name is neither a default nor a link. */
  whole: boolean;
}

/** `in|out [container] type "Name"` and a default or links, from a trimmed line. */
export function readPinLine(line: string): PinLine | undefined {
  const match = PIN_LINE.exec(line);
  if (!match) return undefined;
  const [, direction, first, second, name, count, restText] = match;
  const ordinal = count === undefined ? 1 : Number(count);
  const pin: PinLine = {
    direction: direction === "in" ? "input" : "output",
    container: second === undefined ? undefined : first,
    type: second ?? first,
    name,
    ordinal,
    refName: pinRefName({ label: name, ordinal }),
    links: [],
    whole: true,
  };
  const rest = restText.trim();
  if (rest.startsWith("=")) pin.defaultValue = rest.slice(1).trim();
  else if (rest !== "") {
    for (const part of rest.startsWith("->")
      ? rest.split(NEXT_TARGET)
      : [rest]) {
      const link = LINK.exec(part);
      if (!link) {
        pin.whole = false;
        break;
      }
      const [, arrow, node, pinText] = link;
      pin.links.push({
        arrow: arrow as PinLink["arrow"],
        other: { node, pin: pinText.trim() },
      });
    }
  }
  return pin;
}

/** The pin a default names in the form "= GetHealth_1.Health", when it has that form. */
export function readReference(value: string): PinEnd | undefined {
  const match = REFERENCE.exec(value);
  return match ? { node: match[1], pin: match[2] } : undefined;
}
