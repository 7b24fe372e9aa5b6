// Loading what the Ask-AI dialog can offer about its target.
import {
  getBglCache,
  getBlueprintWidgetTree,
  getFunctionGraph,
  listVariables,
} from "../api";
import { parseClipboardText } from "../bgl/clipboard";
import { renderBGL } from "../bgl/clipboardBgl";
import { clipboardPseudocode } from "../bgl/clipboardPseudocode";
import { graphToBgl } from "../bgl/graphBgl";
import { graphPseudocode } from "../bgl/graphPseudocode";
import type { BglCacheEntry, FunctionGraph } from "../types/graph";
import {
  EMPTY_ASK_CONTEXT,
  widgetTreeText,
  type AskContext,
  type AskTarget,
} from "./askAiPrompt";

async function loadWidgetTree(blueprintId: string): Promise<string | null> {
  try {
    const answer = await getBlueprintWidgetTree(blueprintId);
    return answer?.widget_tree ? widgetTreeText(answer.widget_tree) : null;
  } catch (error) {
    console.error("[AskAI] widget tree fetch failed:", blueprintId, error);
    return null;
  }
}

/** Pseudocode and BGL of a function: editor text first for pseudocode, the cache first for BGL. */
export function functionTexts(
  graph: FunctionGraph,
  cache: BglCacheEntry | null,
  name: string,
): Pick<AskContext, "pseudocode" | "bgl"> {
  const clipboard = graph.raw_content
    ? parseClipboardText(graph.raw_content)
    : null;
  const hasNodes = graph.nodes.length > 0;
  const pseudocode = clipboard
    ? clipboardPseudocode(clipboard.nodes, clipboard.edges)
    : hasNodes
      ? graphPseudocode(graph, name)
      : (cache?.pseudo_text ?? null);
  const bgl = cache?.bgl_text
    ? cache.bgl_text
    : clipboard
      ? renderBGL(clipboard.nodes, clipboard.edges, clipboard.leftOut)
      : hasNodes
        ? graphToBgl(graph, name)
        : null;
  return { pseudocode, bgl };
}

// Each piece stands on its own: a part that fails to load leaves the others in the context.
function orNull<T>(request: Promise<T>): Promise<T | null> {
  return request.catch((error: unknown) => {
    console.error("[AskAI] context load failed:", error);
    return null;
  });
}

const NO_GRAPH: FunctionGraph = { nodes: [], edges: [], raw_content: null };

/** The text a chat attaches for a function: its BGL, else its pseudocode; null when neither is known. */
export async function loadFunctionText(
  functionId: string,
  name: string,
): Promise<string | null> {
  const [graph, cache] = await Promise.all([
    orNull(getFunctionGraph(functionId)),
    orNull(getBglCache(functionId)),
  ]);
  const texts = functionTexts(graph ?? NO_GRAPH, cache, name);
  return texts.bgl || texts.pseudocode || null;
}

export async function loadAskContext(target: AskTarget): Promise<AskContext> {
  const blueprintId =
    target.kind === "blueprint" ? target.id : (target.blueprintId ?? "");
  const widgetTree = blueprintId
    ? loadWidgetTree(blueprintId)
    : Promise.resolve(null);
  const context: AskContext = { ...EMPTY_ASK_CONTEXT };
  if (target.kind === "function") {
    const [graph, cache, variables] = await Promise.all([
      orNull(getFunctionGraph(target.id)),
      orNull(getBglCache(target.id)),
      orNull(listVariables(blueprintId)),
    ]);
    // Without the graph, the cached texts are what is known of the function.
    Object.assign(
      context,
      functionTexts(graph ?? NO_GRAPH, cache, target.name),
      {
        variables,
      },
    );
  } else {
    context.variables = await orNull(listVariables(blueprintId));
  }
  context.widgetTree = await widgetTree;
  return context;
}
