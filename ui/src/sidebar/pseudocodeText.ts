// The pseudocode the pass stores for one function, from what its graph holds: the editor text
// when there is one, else the stored nodes. Pure, so it runs in a worker as on the page.
import { parseClipboardText } from "../bgl/clipboard";
import { clipboardPseudocode } from "../bgl/clipboardPseudocode";
import { graphPseudocode } from "../bgl/graphPseudocode";
import type { FunctionGraph } from "../types/graph";

/** What the text is made from: only the editor text crosses to a worker when there is one. */
export type PseudocodeSource =
  { raw: string } | { graph: FunctionGraph; name: string };

/** The source of a function's text; null when it has neither editor text nor nodes. */
export function pseudocodeSource(
  graph: FunctionGraph,
  name: string,
): PseudocodeSource | null {
  if (typeof graph.raw_content === "string" && graph.raw_content !== "")
    return { raw: graph.raw_content };
  return graph.nodes.length > 0 ? { graph, name } : null;
}

export function pseudocodeOf(source: PseudocodeSource): string {
  if ("raw" in source) {
    const parsed = parseClipboardText(source.raw);
    return clipboardPseudocode(parsed.nodes, parsed.edges);
  }
  return graphPseudocode(source.graph, source.name);
}
