// Text that reaches the page as HTML is escaped here first, every character that could open a
// tag, an entity or leave an attribute value.

const ENTITIES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#39;",
};

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ENTITIES[c]);
}

const DECODED: Record<string, string> = Object.fromEntries(
  Object.entries(ENTITIES).map(([c, e]) => [e, c]),
);

/** Reverses escapeHtml (and only it). */
export function unescapeHtml(html: string): string {
  return html.replace(/&(?:amp|lt|gt|quot|#39);/g, (e) => DECODED[e]);
}

/** A piece of escaped text in a span of the given classes. */
export function span(className: string, text: string): string {
  return `<span class="${className}">${escapeHtml(text)}</span>`;
}
