// Find marks for the text tabs, added to the HTML before it is rendered: React then owns every
// mark, so typing, switching or reloading with the find box open never meets a stale node.
import { escapeHtml, unescapeHtml } from "../shared/html";

export const FIND_MARK_CLASS = "wv-search";

// Lower-cases one UTF-16 unit at a time, so offsets in the folded text are offsets in the text.
function fold(text: string): string {
  let out = "";
  for (const c of text) {
    const lower = c.toLowerCase();
    out += lower.length === c.length ? lower : c;
  }
  return out;
}

/** Wraps every case-insensitive match of the query in the text of the HTML in a find mark. */
export function markMatches(html: string, query: string | null): string {
  if (!query) return html;
  const pieces = html.split(/(<[^>]*>)/);
  const texts = pieces.map((p, i) => (i % 2 === 0 ? unescapeHtml(p) : ""));
  const whole = fold(texts.join(""));
  const needle = fold(query);
  const ranges: [number, number][] = [];
  for (let at = whole.indexOf(needle); at >= 0;) {
    ranges.push([at, at + needle.length]);
    at = whole.indexOf(needle, at + needle.length);
  }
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
