// A clamped preview shows a few lines, but the browser still lays out the whole text under the
// clamp: a 1 MB description would cost seconds in every tile. The preview holds only what the
// clamp can show.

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
