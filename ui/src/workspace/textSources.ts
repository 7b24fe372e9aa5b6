// What the BGL and pseudocode tabs show for a function, from its stored graph, its editor text
// or the cache, in that order of preference.
import { cachePseudocode, getBglCache, getFunctionGraph } from "../api";
import { parseClipboardText } from "../bgl/clipboard";
import { renderBGL } from "../bgl/clipboardBgl";
import { clipboardPseudocode } from "../bgl/clipboardPseudocode";
import { graphToBgl } from "../bgl/graphBgl";
import { graphPseudocode } from "../bgl/graphPseudocode";

export const BGL_NO_CONTENT =
  "# BGL v2.0\n\n# (no content — re-send from UE5 or apply BGL)";
export const BGL_LOAD_ERROR = "# BGL v2.0\n\n# (error loading graph)";
export const PSEUDO_NOT_GENERATED =
  "# (pseudocode not yet generated for this function)";
export const PSEUDO_LOAD_ERROR = "# (error loading graph)";

export async function bglText(
  functionId: string,
  functionName: string,
): Promise<string> {
  try {
    const graph = await getFunctionGraph(functionId);
    if (graph.raw_content) {
      const parsed = parseClipboardText(graph.raw_content);
      return renderBGL(parsed.nodes, parsed.edges, parsed.leftOut);
    }
    const cached = (await getBglCache(functionId))?.bgl_text ?? null;
    if (graph.nodes.length > 0)
      return cached || graphToBgl(graph, functionName);
    return cached ?? BGL_NO_CONTENT;
  } catch {
    return BGL_LOAD_ERROR;
  }
}

export async function pseudocodeText(
  functionId: string,
  functionName: string,
): Promise<string> {
  try {
    const graph = await getFunctionGraph(functionId);
    if (graph.raw_content) {
      const parsed = parseClipboardText(graph.raw_content);
      const text = clipboardPseudocode(parsed.nodes, parsed.edges);
      cachePseudocode(functionId, text).catch(() => {});
      return text;
    }
    if (graph.nodes.length > 0) return graphPseudocode(graph, functionName);
    return (await getBglCache(functionId))?.pseudo_text ?? PSEUDO_NOT_GENERATED;
  } catch {
    return PSEUDO_LOAD_ERROR;
  }
}
