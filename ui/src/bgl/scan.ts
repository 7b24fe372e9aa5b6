// Scanning helpers for the editor's clipboard text. Each reads forward only, so a search
// over a whole block costs time in proportion to the block, however the text is shaped.

import { isWordChar } from "./text";

/** Finds a needle at or after a position. Positions asked for must never go back. */
export class Occurrences {
  private found = -2;

  constructor(
    private readonly text: string,
    private readonly needle: string,
  ) {}

  from(position: number): number {
    if (this.found === -1 || this.found >= position) return this.found;
    this.found = this.text.indexOf(this.needle, position);
    return this.found;
  }
}

/** Whether `text` at `index` does not continue a word, as a leading \b would require. */
export function startsWord(text: string, index: number): boolean {
  return index === 0 || !isWordChar(text.charCodeAt(index - 1));
}

function skipBlanks(text: string, index: number): number {
  let i = index;
  while (i < text.length && /\s/.test(text[i])) i++;
  return i;
}

/** The text between a double quote at `open` and the next one, or nothing when unclosed. */
export function quotedAt(text: string, open: number): string | undefined {
  if (text[open] !== '"') return undefined;
  const close = text.indexOf('"', open + 1);
  return close < 0 ? undefined : text.slice(open + 1, close);
}

/** The first `key="value"` in the text: the value, or nothing. */
export function firstQuoted(text: string, key: string): string | undefined {
  const at = text.indexOf(`${key}="`);
  return at < 0 ? undefined : quotedAt(text, at + key.length + 1);
}

export interface LocText {
  args: string[];
  /** Index just after the closing parenthesis. */
  end: number;
}

/**
 * Reads `NSLOCTEXT("a", "b", "c")` starting at `start`. On failure `stop` says how far the
 * reading got, so a caller looking for a later form can resume there.
 */
export function readLocText(
  text: string,
  start: number,
): { form?: LocText; stop: number } {
  const head = "NSLOCTEXT(";
  if (!text.startsWith(head, start)) return { stop: start + 1 };
  const args: string[] = [];
  let i = skipBlanks(text, start + head.length);
  for (;;) {
    const arg = quotedAt(text, i);
    if (arg === undefined) return { stop: Math.max(i, start + 1) };
    args.push(arg);
    i = skipBlanks(text, i + arg.length + 2);
    if (text[i] === ")") return { form: { args, end: i + 1 }, stop: i + 1 };
    if (text[i] !== ",") return { stop: i };
    i = skipBlanks(text, i + 1);
  }
}
