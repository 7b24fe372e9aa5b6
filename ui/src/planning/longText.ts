// The browser lays out a text box's whole text on opening and on every key: 500,000 lines cost
// seconds each time. A long text goes to an editor that draws only the lines in view instead.

/** Texts this long or longer are long texts. */
export const LONG_CHARS = 100_000;
export const LONG_LINES = 5_000;

export function isLongText(text: string): boolean {
  if (text.length >= LONG_CHARS) return true;
  let lines = 0;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1))
    if (++lines >= LONG_LINES) return true;
  return false;
}

const FIRST_LETTER = /\p{L}/u;
const RIGHT_TO_LEFT = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]/;

/** The direction a box of `dir="auto"` takes from its text's first letter; null without one. */
export function textDirection(text: string): "ltr" | "rtl" | null {
  const at = text.search(FIRST_LETTER);
  if (at < 0) return null;
  return RIGHT_TO_LEFT.test(text[at]) ? "rtl" : "ltr";
}

/** A plain box's value for a text: its line ends all line feeds. */
export const plainLineEnds = (text: string) =>
  text.includes("\r") ? text.replace(/\r\n?/g, "\n") : text;

/** A change of a text: `[from, to)` of the old text replaced by `insert`. */
export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

/**
 * The text with the changes made, in order and in the old text's offsets. The result joins
 * slices of the old text, which the engine keeps as references: no copy of a text of megabytes
 * on each key.
 */
export function applyChanges(text: string, changes: TextChange[]): string {
  let result = "";
  let at = 0;
  for (const { from, to, insert } of changes) {
    result += text.slice(at, from) + insert;
    at = to;
  }
  return result + text.slice(at);
}
