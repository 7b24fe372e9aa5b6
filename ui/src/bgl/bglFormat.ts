// Pieces of the BGL text form shared by its writers and readers.

import { cutText } from "./text";

export const BGL_HEADER = "# BGL v2.0";

/** Numbers node ids per base word from 1: PrintString_1, PrintString_2, Branch_1. */
export class NodeIds {
  private readonly counts = new Map<string, number>();

  next(base: string): string {
    const n = (this.counts.get(base) ?? 0) + 1;
    this.counts.set(base, n);
    return `${base}_${n}`;
  }
}

/** " @ x,y" with halves rounded up (2.5 → 3, -2.5 → -2). */
export function positionText(x: number, y: number): string {
  return ` @ ${Math.round(x) + 0},${Math.round(y) + 0}`;
}

// The editor breaks long titles over lines; a node line holds its title on one.
const LINE_BREAKS = /\r\n|[\r\n]/g;

export const oneLine = (text: string) => text.replace(LINE_BREAKS, " ");

export function nodeLine(id: string, type: string, name: string): string {
  return `[${id}] ${type} "${oneLine(name)}"`;
}

/** A pin as a writer names it: its label and which pin of that label on its node it is. */
export interface WrittenPin {
  label: string;
  /** 1 for the first pin of its label on the node, 2 for the next, and so on. */
  ordinal: number;
}

/**
 * The pins of one node as written. Pins may share a label (an exec and an integer "Error");
 * the second is written `"Error" #2` and referred to as `Node_1.Error #2`, so each reads back
 * to its own pin.
 */
export function writtenPins(labels: string[]): WrittenPin[] {
  const seen = new Map<string, number>();
  return labels.map((label) => {
    const ordinal = (seen.get(label) ?? 0) + 1;
    seen.set(label, ordinal);
    return { label, ordinal };
  });
}

// JSON's form of a string: double quotes, and escapes for quotes, backslashes, line breaks and
// other control characters, so any text fits on one line and reads back exactly.
const quoted = (text: string) => JSON.stringify(text);

const countSuffix = (ordinal: number) => (ordinal > 1 ? ` #${ordinal}` : "");

/** How a pin line names its pin: the quoted label, and its count when not the first. */
export const pinLineName = ({ label, ordinal }: WrittenPin) =>
  quoted(label) + countSuffix(ordinal);

/** What readers look a pin up by: its label, and its count when not the first. */
export const pinKey = ({ label, ordinal }: WrittenPin) =>
  label + countSuffix(ordinal);

// Readers trim lines and the parts of a list of targets ("-> A_1.x, -> B_1.y"), and read a
// leading quote as a quoted form.
const LIST_SEPARATOR = /,\s*(?:->|→)/;
const bareFits = (text: string) =>
  text !== "" &&
  text === text.trim() &&
  !/[\r\n]/.test(text) &&
  !text.startsWith('"');

/** A pin as a link names it after its node's id and the point: bare, else quoted. */
export function pinRef(nodeId: string, { label, ordinal }: WrittenPin): string {
  const name =
    bareFits(label) && !LIST_SEPARATOR.test(label) ? label : quoted(label);
  return `${nodeId}.${name}${countSuffix(ordinal)}`;
}

// A bare value that begins like "GetHealth_1.Health" could be read as a wire from that pin;
// a number such as 0.5 or 123.456.0.0 cannot.
const REFERENCE_LIKE = /^(?!\d+\.)\w+\./;

/**
 * A default as a line holds it: bare when it reads back as itself, else quoted (blanks at its
 * ends, a line break, a leading quote, the empty text, or the form of a reference).
 */
export const valueText = (value: string) =>
  bareFits(value) && !REFERENCE_LIKE.test(value) ? value : quoted(value);

const CONTAINER_CODES: ReadonlyMap<string, string> = new Map([
  ["array", "A"],
  ["map", "Map"],
  ["set", "St"],
]);

/** The BGL container code for "array", "map" or "set"; "S" for a single value. */
export function containerCode(container: string | undefined): string {
  return CONTAINER_CODES.get(container ?? "") ?? "S";
}

// The BGL tab draws "->" as "→"; a pin line named to the user reads as Copy gives it.
const SHOWN_ARROW = /→/g;

export const readableArrows = (line: string) => line.replace(SHOWN_ARROW, "->");

// A named line shows enough to find it; a pasted megabyte on one line is not repeated whole.
const NAMED_LINE_LENGTH = 200;

/** A line a reader could not take in whole, named for the user: "line 7: …". */
export const unreadLine = (index: number, line: string) =>
  `line ${index + 1}: ${cutText(line.trim(), NAMED_LINE_LENGTH)}`;

const NAMED_AT_MOST = 20;

/** What an apply says of the lines it could not read, one a line; nothing when it read them all. */
export function unreadNote(unread: string[]): string {
  if (unread.length === 0) return "";
  const count = unread.length === 1 ? "1 line" : `${unread.length} lines`;
  const more = unread.length - NAMED_AT_MOST;
  return [
    `${count} not read, so their wires are not on the canvas:`,
    ...unread.slice(0, NAMED_AT_MOST),
    ...(more > 0 ? [`… and ${more} more`] : []),
  ].join("\n");
}
