// Before an export, every function with a graph gets its BGL text and pseudocode cached, so
// that the exported notes carry both. One command at a time; failures are passed over.
import {
  cachePseudocode,
  getBglCache,
  getFunctionGraph,
  invoke,
  listBlueprints,
  listFunctions,
} from "../api";
import { graphToBgl } from "../bgl/graphBgl";
import { graphPseudocode } from "../bgl/graphPseudocode";
import type { BpFunction } from "../types/catalog";
import { yieldToPage } from "../shared/yieldToPage";

export type FillProgress = (done: number, total: number) => void;

const filled = (text: string | null | undefined): text is string =>
  typeof text === "string" && text !== "";

/** Every function of the project, Blueprint by Blueprint. A list that fails ends the
 * listing: the functions found before it are still filled, the rest are not. */
async function projectFunctions(projectId: string): Promise<BpFunction[]> {
  const found: BpFunction[] = [];
  try {
    for (const bp of await listBlueprints(projectId)) {
      found.push(...(await listFunctions(bp.id)));
    }
  } catch {
    // The export goes on with what the caches hold.
  }
  return found;
}

async function fillFunction(fn: BpFunction): Promise<void> {
  const cache = await getBglCache(fn.id);
  const hasBgl = filled(cache?.bgl_text);
  const hasPseudo = filled(cache?.pseudo_text);
  if (hasBgl && hasPseudo) return;
  const graph = await getFunctionGraph(fn.id);
  if (!graph || !graph.nodes || graph.nodes.length === 0) return;
  if (!hasBgl) {
    const bglText = graphToBgl(graph, fn.name);
    if (bglText)
      await invoke<null>("save_bgl_cache", { functionId: fn.id, bglText });
  }
  if (!hasPseudo) {
    const pseudoText = graphPseudocode(graph, fn.name);
    if (pseudoText) await cachePseudocode(fn.id, pseudoText);
  }
}

/** Fills the missing caches of a project's functions; reports progress and never fails. */
export async function fillExportCaches(
  projectId: string,
  onProgress: FillProgress = () => {},
): Promise<void> {
  const functions = await projectFunctions(projectId);
  for (const [done, fn] of functions.entries()) {
    onProgress(done, functions.length);
    try {
      await fillFunction(fn);
    } catch {
      // This function is exported with what its cache holds.
    }
    // The page paints and answers input between two functions.
    await yieldToPage();
  }
  onProgress(functions.length, functions.length);
}
