// The pseudocode the pass stores for one function, from what its graph holds: the editor text
// when there is one, else the stored nodes. The engines are pure, so they run in a worker as on
// the page.
import type { UnparsedAnswer } from "../api/bridge";
import { workerCommands } from "../api/bridge";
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

/**
 * One function's turn as the pass hands it to its worker: with the page's command key the worker
 * reads the graph and stores the text itself, so no answer of megabytes crosses the page's
 * thread; without one (the program's window) the page passes the answer it read.
 */
export type PassJob =
  | { key: string; functionId: string; name: string }
  | { answer: UnparsedAnswer; name: string };

/** Runs a job; gives the text the page still has to store, or null when there is none. */
export async function runPassJob(job: PassJob): Promise<string | null> {
  if ("answer" in job) return pseudocodeOfAnswer(job.answer, job.name) || null;
  const commands = workerCommands(job.key);
  const graph = (await commands.invoke("get_function_graph", {
    functionId: job.functionId,
  })) as FunctionGraph;
  const text = pseudocodeOf(graph, job.name);
  if (text)
    await commands.invoke("cache_pseudocode", {
      functionId: job.functionId,
      pseudoText: text,
    });
  return null;
}
