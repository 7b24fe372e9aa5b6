// After a Blueprint arrives, its functions' pseudocode is derived and cached, so text views and
// exports find it without opening each function.
import { cachePseudocode, getFunctionGraph } from "../api";
import { parseClipboardText } from "../bgl/clipboard";
import { clipboardPseudocode } from "../bgl/clipboardPseudocode";
import { graphPseudocode } from "../bgl/graphPseudocode";
import type { BpFunction } from "../types/catalog";

async function cacheOne(fn: BpFunction): Promise<void> {
  const graph = await getFunctionGraph(fn.id);
  let text = "";
  if (typeof graph.raw_content === "string" && graph.raw_content !== "") {
    const parsed = parseClipboardText(graph.raw_content);
    text = clipboardPseudocode(parsed.nodes, parsed.edges);
  } else if (graph.nodes.length > 0) {
    text = graphPseudocode(graph, fn.name);
  }
  if (text !== "") await cachePseudocode(fn.id, text);
}

/** One function after another; a function that fails is skipped without a word. */
export async function cachePseudocodeOf(
  functions: readonly BpFunction[],
): Promise<void> {
  for (const fn of functions) {
    try {
      await cacheOne(fn);
    } catch {
      // The pass is a convenience; the text views derive the text again when asked.
    }
  }
}
