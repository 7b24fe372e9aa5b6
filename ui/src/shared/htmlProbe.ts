// Reads the HTML the highlighters make without a DOM: only our own tags may appear in it.
import { unescapeHtml } from "./html";

const OWN_TAG =
  /<span class="[^"<>]*">|<\/span>|<mark class="wv-search">|<\/mark>|<\/?bdi>/g;

/** The text a reader sees, or null when anything but our own tags (or a raw < > ") is left. */
export function visibleText(html: string): string | null {
  const rest = html.replace(OWN_TAG, "");
  return /[<>"]/.test(rest) ? null : unescapeHtml(rest);
}

/** Each innermost span as [its classes, its text]. */
export function spans(html: string): [string, string][] {
  return [...html.matchAll(/<span class="([^"]*)">([^<]*)<\/span>/g)].map(
    (m) => [m[1], unescapeHtml(m[2])],
  );
}

/** The texts of the find marks. */
export function markTexts(html: string): string[] {
  return [...html.matchAll(/<mark class="wv-search">([^<]*)<\/mark>/g)].map(
    (m) => unescapeHtml(m[1]),
  );
}
