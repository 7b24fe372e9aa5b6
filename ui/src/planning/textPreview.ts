// A clamped preview shows a few lines, but the browser still lays out the whole text under the
// clamp: a 1 MB description would cost seconds in every tile. The preview holds only what the
// clamp can show.

import { needsWindow } from "./textWindow";

const PREVIEW_LINE_CHARS = 400;

/** The first `lines` lines of the text, each cut to what a preview row can show. */
export function textPreview(text: string, lines: number): string {
  const kept: string[] = [];
  let at = 0;
  while (kept.length < lines && at <= text.length) {
    const end = text.indexOf("\n", at);
    const stop = end < 0 ? text.length : end;
    kept.push(text.slice(at, Math.min(stop, at + PREVIEW_LINE_CHARS)));
    if (end < 0) break;
    at = end + 1;
  }
  return kept.join("\n");
}

const SHOWN_LINES = 200;

/**
 * A text shown whole where it is short; a long one (too long to edit in a plain box) shows its
 * first lines and an ellipsis, and is read whole in its editing box.
 */
export function shownText(text: string): string {
  if (!needsWindow(text)) return text;
  return `${textPreview(text, SHOWN_LINES)}\n…`;
}
