// Find marks for the text tabs, added to the HTML of each line before it is rendered: React then
// owns every mark, so typing, switching or reloading with the find box open never meets a stale
// node. A query never holds a line feed, so marking line by line marks what marking the whole
// text would, and only the lines in sight need it.
import { escapeHtml, unescapeHtml } from "../shared/html";
import { escapeRegExp } from "../shared/regExp";

export const FIND_MARK_CLASS = "wv-search";

// Lower-cases one character at a time, keeping those whose lower case is longer, so offsets in
// the folded text are offsets in the text. Runs of ASCII capitals are lowered whole: a text of a
// few megabytes folds in one native pass instead of a loop over its characters.
export function fold(text: string): string {
  return text.replace(/[A-Z]+|[^\x00-\x7F]+/g, (run) => {
    if (run.charCodeAt(0) < 0x80) return run.toLowerCase();
    let out = "";
    for (const c of run) {
      const lower = c.toLowerCase();
      out += lower.length === c.length ? lower : c;
    }
    return out;
  });
}

// The BGL tab draws a link's "->" as "→", while its text and Copy BGL hold "->": a query finds
// either form with either.
const ARROW = /->|→/g;

/**
 * What a query finds, in a folded text: any case, and "->" and "→" alike. Global, so each use
 * sets `lastIndex` first.
 */
export function needleOf(query: string): RegExp {
  // Marking line by line asks again for each line: the last needle is kept.
  if (lastNeedle?.query === query) return lastNeedle.needle;
  const parts = fold(query).split(ARROW);
  const needle = new RegExp(parts.map(escapeRegExp).join("(?:->|→)"), "g");
  lastNeedle = { query, needle };
  return needle;
}
let lastNeedle: { query: string; needle: RegExp } | undefined;

/** Whether a folded line holds a match of the needle. */
export function holds(needle: RegExp, folded: string): boolean {
  needle.lastIndex = 0;
  return needle.test(folded);
}

/** Wraps every match of the query in the text of the HTML in a find mark. */
export function markMatches(html: string, query: string | null): string {
  if (!query) return html;
  const pieces = html.split(/(<[^>]*>)/);
  const texts = pieces.map((p, i) => (i % 2 === 0 ? unescapeHtml(p) : ""));
  const whole = fold(texts.join(""));
  const ranges: [number, number][] = [];
  const needle = needleOf(query);
  needle.lastIndex = 0;
  for (const m of whole.matchAll(needle))
    ranges.push([m.index, m.index + m[0].length]);
  if (ranges.length === 0) return html;

  let offset = 0;
  let r = 0;
  return pieces
    .map((piece, i) => {
      if (i % 2 === 1) return piece;
      const text = texts[i];
      const start = offset;
      offset += text.length;
      let out = "";
      let pos = 0;
      while (r < ranges.length && ranges[r][0] < offset) {
        const from = Math.max(ranges[r][0], start) - start;
        const to = Math.min(ranges[r][1], offset) - start;
        if (to > from) {
          out +=
            escapeHtml(text.slice(pos, from)) +
            `<mark class="${FIND_MARK_CLASS}">${escapeHtml(text.slice(from, to))}</mark>`;
          pos = to;
        }
        if (ranges[r][1] > offset) break;
        r++;
      }
      return out + escapeHtml(text.slice(pos));
    })
    .join("");
}

/** A text split into lines, with what finding the first match needs computed once. */
export interface FindIndex {
  lines: string[];
  /** Offset of each line's first character in the text. */
  starts: number[];
  folded: string;
}

export function findIndex(text: string): FindIndex {
  const lines = text.split("\n");
  const starts: number[] = [];
  let at = 0;
  for (const line of lines) {
    starts.push(at);
    at += line.length + 1;
  }
  return { lines, starts, folded: fold(text) };
}

/** Line, column and length of the first match of the query, or null when there is none. */
export function firstMatch(
  index: FindIndex,
  query: string | null,
): { line: number; column: number; length: number } | null {
  if (!query) return null;
  const needle = needleOf(query);
  needle.lastIndex = 0;
  const found = needle.exec(index.folded);
  if (!found) return null;
  const at = found.index;
  let low = 0;
  let high = index.starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (index.starts[mid] <= at) low = mid;
    else high = mid - 1;
  }
  return { line: low, column: at - index.starts[low], length: found[0].length };
}
