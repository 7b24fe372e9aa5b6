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

// A cluster that holds one of these is an emoji (with its modifiers, joiners, selectors or
// keycap) or a flag: Backspace takes it whole.
const EMOJI_PART =
  /\p{Extended_Pictographic}|\p{Regional_Indicator}|[\u20e3\ufe00-\ufe0f]/u;
const clusters = new Intl.Segmenter(undefined, { granularity: "grapheme" });

/**
 * How many code units at the end of `before` Backspace deletes, as a plain box does: an emoji
 * sequence or a flag whole, anything else one code point (an accent apart from its letter).
 */
export function backspaceLength(before: string): number {
  let last = { segment: "", index: before.length };
  for (const cluster of clusters.segment(before)) last = cluster;
  if (EMOJI_PART.test(last.segment)) return before.length - last.index;
  const low = before.charCodeAt(before.length - 1);
  const high = before.charCodeAt(before.length - 2);
  return low >= 0xdc00 && low <= 0xdfff && high >= 0xd800 && high <= 0xdbff
    ? 2
    : Math.min(1, before.length);
}
