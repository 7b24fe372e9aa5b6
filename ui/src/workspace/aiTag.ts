/** A name without the trailing " [ai]" or " [ai-N]" tag that AI-made functions carry. */
export function withoutAiTag(name: string): string {
  return name.replace(/\s+\[ai(?:-\d+)?\]$/i, "");
}
