// One line of BGL text read as its writers write it. Both readers, the import tool's and the
// assistant's, read lines here and differ only in what they make of them.

import { pinKey } from "./bglFormat";

// Each pattern is anchored and its parts cannot overlap, so a line is matched in one pass.
// A node's name runs to the last quote of its line, so it may hold quotes.
const NODE_LINE = /^\[([^\]]+)\]\s+(\S+)\s+"([\s\S]*)"([\s\S]*)$/;
// A pin's name is quoted with JSON's escapes; earlier writers put any name without a quote
// between the quotes as it was. It may be empty (the editor leaves some pins unlabelled), and a
// pin that shares its name with an earlier pin of the node carries its count after it: "Error" #2.
const PIN_LINE =
  /^(in|out)\s+([^\s"]+)(?:\s+([^\s"]+))?\s+("(?:[^"\\]|\\.)*"|"[^"]*")(?:\s+#([1-9]\d*)(?!\S))?([\s\S]*)$/;
const QUOTED = /"(?:[^"\\]|\\.)*"/y;
const COUNT = /\s+#([1-9]\d*)/y;
// The BGL tab draws "->" as "→"; text selected there reads as what Copy gives.
const ARROW = /(->|→|<-)\s*/y;
// An execution output may list its targets on one line: "-> A_1.execute, -> B_1.execute".
const NEXT_TARGET = /,\s*(?=->|→)/g;
const NEXT_TARGET_HERE = /\s*,\s*(?=->|→)/y;
const REFERENCE = /^(\w+)\./;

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

/** A pin named by its node's id and what links look it up by (its name, and count). */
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
  /** What a link names the pin by: its name, with its count when not the first. */
  refName: string;
  /** The value after "=", when the line gives a default. */
  defaultValue?: string;
  /** The pin a bare default names in the form "GetHealth_1.Health", when it has that form. */
  reference?: PinEnd;
  links: PinLink[];
  /** False when something after the name is neither a default nor a link. */
  whole: boolean;
}

/** A quoted text read back by JSON's rules; nothing when it does not follow them. */
function parsedQuote(token: string): string | undefined {
  try {
    return JSON.parse(token) as string;
  } catch {
    return undefined;
  }
}

/** `in|out [container] type "Name"` and a default or links, from a trimmed line. */
export function readPinLine(line: string): PinLine | undefined {
  const match = PIN_LINE.exec(line);
  if (!match) return undefined;
  const [, direction, first, second, quotedName, count, restText] = match;
  const name = parsedQuote(quotedName) ?? quotedName.slice(1, -1);
  const pin: PinLine = {
    direction: direction === "in" ? "input" : "output",
    container: second === undefined ? undefined : first,
    type: second ?? first,
    name,
    refName: pinKey({
      label: name,
      ordinal: count === undefined ? 1 : Number(count),
    }),
    links: [],
    whole: true,
  };
  const rest = restText.trim();
  if (rest.startsWith("=")) readDefault(rest.slice(1).trim(), pin);
  else if (rest !== "") {
    const links = readLinks(rest);
    if (links) pin.links = links;
    else pin.whole = false;
  }
  return pin;
}

/**
 * A default: a quoted value read back exactly, else the text as it stands, which may name a pin
 * as "GetHealth_1.Health" (each reader decides whether it is a wire).
 */
function readDefault(value: string, pin: PinLine): void {
  const unquoted = value.startsWith('"') ? parsedQuote(value) : undefined;
  pin.defaultValue = unquoted ?? value;
  if (unquoted !== undefined) return;
  const reference = REFERENCE.exec(value);
  const key = reference && readPinKey(value, reference[0].length);
  if (key && key.end === value.length)
    pin.reference = { node: reference[1], pin: key.key };
}

/**
 * The name a link gives a pin after the point, from `from`: quoted with an optional count, or
 * bare up to `bareEnd`, trimmed. `end` is where the name ends.
 */
function readPinKey(
  text: string,
  from: number,
  bareEnd = text.length,
): { key: string; end: number } | undefined {
  if (text[from] !== '"')
    return { key: text.slice(from, bareEnd).trim(), end: bareEnd };
  QUOTED.lastIndex = from;
  const token = QUOTED.exec(text);
  const label = token ? parsedQuote(token[0]) : undefined;
  if (label === undefined) return undefined;
  COUNT.lastIndex = QUOTED.lastIndex;
  const count = COUNT.exec(text);
  return {
    key: pinKey({ label, ordinal: count ? Number(count[1]) : 1 }),
    end: count ? COUNT.lastIndex : QUOTED.lastIndex,
  };
}

/** The links after a pin's name: one "<-", or one "->" or a list of them. */
function readLinks(rest: string): PinLink[] | undefined {
  const links: PinLink[] = [];
  for (let at = 0; ;) {
    ARROW.lastIndex = at;
    const arrow = ARROW.exec(rest);
    if (!arrow) return undefined;
    const into = arrow[1] === "<-";
    at = ARROW.lastIndex;
    // The node's id runs to the first point of its target.
    const point = rest.indexOf(".", at);
    NEXT_TARGET.lastIndex = at;
    const next = into ? null : NEXT_TARGET.exec(rest);
    const partEnd = next ? next.index : rest.length;
    if (point <= at || point >= partEnd) return undefined;
    const key = readPinKey(rest, point + 1, partEnd);
    if (!key) return undefined;
    links.push({
      arrow: into ? "<-" : "->",
      other: { node: rest.slice(at, point), pin: key.key },
    });
    if (key.end === rest.length) return links;
    NEXT_TARGET_HERE.lastIndex = key.end;
    if (into || !NEXT_TARGET_HERE.exec(rest)) return undefined;
    at = NEXT_TARGET_HERE.lastIndex;
  }
}
