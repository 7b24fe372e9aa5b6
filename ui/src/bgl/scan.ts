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

/**
 * The index of the quote that closes a value opened by the double quote at `open`, passing over
 * the editor's escapes (\", \\); -1 when the value never closes.
 */
export function closingQuote(text: string, open: number): number {
  for (let i = open + 1; i < text.length; i++) {
    const c = text[i];
    if (c === "\\") i++;
    else if (c === '"') return i;
  }
  return -1;
}

const ESCAPES: Readonly<Record<string, string>> = {
  n: "\n",
  r: "\r",
  t: "\t",
};

/** A value as the editor escapes it, read back: \" gives ", \\ gives \, \n a line break. */
export function unescapeValue(value: string): string {
  if (!value.includes("\\")) return value;
  return value.replace(/\\(.)/gs, (_, c: string) => ESCAPES[c] ?? c);
}

/** The value of an escaped quoted text at `open`, read back; nothing when unclosed. */
export function escapedQuotedAt(
  text: string,
  open: number,
): string | undefined {
  if (text[open] !== '"') return undefined;
  const close = closingQuote(text, open);
  return close < 0 ? undefined : unescapeValue(text.slice(open + 1, close));
}

/**
 * The first `needle` outside the quoted values of a property list, or -1: a value may hold any
 * text, keys and brackets included.
 */
export function indexOutsideQuotes(text: string, needle: string): number {
  for (let from = 0; ;) {
    const at = text.indexOf(needle, from);
    const open = text.indexOf('"', from);
    if (at < 0 || open < 0 || open >= at) return at;
    const close = closingQuote(text, open);
    if (close < 0) return -1;
    from = close + 1;
  }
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

// `"NodePosX"=-256`: a property name in quotes, at the start of a line or of an entry in
// parentheses. Escaped quotes inside a quoted value are preceded by a backslash, so never match.
const QUOTED_NAME = /(^[ \t]*|[(,][ \t]*)"([\w.]+)"=/gm;

/** The text with every quoted property name written bare, so each reads like the usual form. */
export function unquotePropertyNames(text: string): string {
  return text.includes('"=') ? text.replace(QUOTED_NAME, "$1$2=") : text;
}

export interface ObjectPath {
  /** The object's class as written before the apostrophe, package path included. */
  kind: string;
  path: string;
  /** Index just after the closing apostrophe or quote. */
  end: number;
}

const isPathChar = (c: number) =>
  isWordChar(c) || c === 47 /* / */ || c === 46; /* . */

/**
 * Reads an object reference at `start` in the editor's forms: `Kind'"/Path/Asset.Asset:Sub"'`,
 * the older `Kind'/Path/Asset.Asset:Sub'`, `Kind'"/Path/Asset.Name'"`, and the whole reference
 * quoted as the editor writes it since 5.1, `"Kind'/Path/Asset.Asset:Sub'"`; the kind may carry
 * its package (`/Script/CoreUObject.Class'…'`). `apostrophes` and `quotes` find the closing
 * marks; callers reading several references ask at increasing positions.
 */
export function objectPathAt(
  text: string,
  start: number,
  apostrophes: Occurrences,
  quotes: Occurrences,
): ObjectPath | undefined {
  if (text[start] === '"') return quotedObjectPathAt(text, start, apostrophes);
  let open = start;
  while (open < text.length && isPathChar(text.charCodeAt(open))) open++;
  if (open === start || text[open] !== "'") return undefined;
  const kind = text.slice(start, open);
  if (text[open + 1] !== '"') {
    const close = apostrophes.from(open + 1);
    if (close <= open + 1) return undefined;
    return { kind, path: text.slice(open + 1, close), end: close + 1 };
  }
  const from = open + 2;
  const a = apostrophes.from(from);
  const q = quotes.from(from);
  const close = a < 0 ? q : q < 0 ? a : Math.min(a, q);
  const closing = close === q ? `"'` : `'"`;
  if (close <= from || !text.startsWith(closing, close)) return undefined;
  return { kind, path: text.slice(from, close), end: close + 2 };
}

/** `"Kind'/Path/Asset.Asset:Sub'"`: the kind, then the path between apostrophes, all quoted. */
function quotedObjectPathAt(
  text: string,
  start: number,
  apostrophes: Occurrences,
): ObjectPath | undefined {
  let open = start + 1;
  while (open < text.length && isPathChar(text.charCodeAt(open))) open++;
  if (open === start + 1 || text[open] !== "'") return undefined;
  const close = apostrophes.from(open + 1);
  if (close <= open + 1 || text[close + 1] !== '"') return undefined;
  return {
    kind: text.slice(start + 1, open),
    path: text.slice(open + 1, close),
    end: close + 2,
  };
}

/** The name the editor shows for an object path: after its last ":", else after its last ".". */
export function objectName(path: string): string {
  const colon = path.lastIndexOf(":");
  return path.slice((colon >= 0 ? colon : path.lastIndexOf(".")) + 1);
}

/** The kind's class name without its package: `/Script/CoreUObject.Class` gives Class. */
export const kindName = (kind: string) => kind.slice(kind.lastIndexOf(".") + 1);
