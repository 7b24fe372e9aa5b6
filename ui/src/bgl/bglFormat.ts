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

// The editor breaks long titles over lines; a node line holds the whole title on one.
const LINE_BREAKS = /\r\n|[\r\n]/g;

export function nodeLine(id: string, type: string, name: string): string {
  return `[${id}] ${type} "${name.replace(LINE_BREAKS, " ")}"`;
}

const CONTAINER_CODES: ReadonlyMap<string, string> = new Map([
  ["array", "A"],
  ["map", "Map"],
  ["set", "St"],
]);

/** The BGL container code for "array", "map" or "set"; "S" for a single value. */
export function containerCode(container: string | undefined): string {
  return CONTAINER_CODES.get(container ?? "") ?? "S";
}

// The BGL tab draws "->" as "→"; text selected there reads as what Copy gives.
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
