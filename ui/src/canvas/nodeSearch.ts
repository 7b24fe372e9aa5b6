import { canvasBglId } from "./flowNodes";
import type { CanvasNode } from "./types";

export interface NodeSearchResult {
  id: string;
  label: string;
  kind: string;
  bglId: string;
}

/** The canvas's cards that match a query by label, kind or canvas id, in canvas order. */
export function searchCanvasNodes(
  nodes: CanvasNode[],
  query: string,
): NodeSearchResult[] {
  const q = query.trim().toLowerCase();
  const results: NodeSearchResult[] = [];
  for (const n of nodes) {
    if (n.type !== "bp") continue;
    const r = {
      id: n.id,
      label: n.data.label,
      kind: n.data.nodeType,
      bglId: canvasBglId(n.data.label, n.data.nodeIndex),
    };
    if (
      !q ||
      r.label.toLowerCase().includes(q) ||
      r.kind.includes(q) ||
      r.bglId.toLowerCase().includes(q)
    )
      results.push(r);
  }
  return results;
}
