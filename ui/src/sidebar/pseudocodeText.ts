// The pseudocode the pass stores for one function, from what its graph holds: the editor text
// when there is one, else the stored nodes. Pure, so it runs in a worker as on the page.
import type { UnparsedAnswer } from "../api/bridge";
import { parseClipboardText } from "../bgl/clipboard";
import { clipboardPseudocode } from "../bgl/clipboardPseudocode";
import { graphPseudocode } from "../bgl/graphPseudocode";
import type { FunctionGraph } from "../types/graph";

/** The text; empty when the function has neither editor text nor nodes. */
export function pseudocodeOf(graph: FunctionGraph, name: string): string {
  if (typeof graph.raw_content === "string" && graph.raw_content !== "") {
    const parsed = parseClipboardText(graph.raw_content);
    return clipboardPseudocode(parsed.nodes, parsed.edges);
  }
  return graph.nodes.length > 0 ? graphPseudocode(graph, name) : "";
}

/** The text from the graph command's answer as it arrived, read here and not on the page. */
export function pseudocodeOfAnswer(
  answer: UnparsedAnswer,
  name: string,
): string {
  const json =
    typeof answer === "string" ? answer : new TextDecoder().decode(answer);
  return pseudocodeOf(JSON.parse(json) as FunctionGraph, name);
}
