import { useEffect, useState } from "react";
import { getFunctionGraph } from "../api";
import { parseClipboardText } from "../bgl/clipboard";
import { useAppStore } from "../store";
import type { BpFunction } from "../types/catalog";

/**
 * The number of nodes the canvas draws for a function: its stored nodes, or, when it has none,
 * the nodes of its editor text, which the canvas draws instead.
 */
export function useNodeCount(fn: BpFunction | undefined): number | null {
  const revision = useAppStore((s) => s.graphRevision);
  const id = fn?.id;
  const stored = fn?.node_count ?? 0;
  const updated = fn?.updated_at;
  const [parsed, setParsed] = useState<{ id: string; count: number } | null>(
    null,
  );
  useEffect(() => {
    if (!id || stored > 0) return;
    let live = true;
    getFunctionGraph(id).then(
      (graph) => {
        const count = graph.raw_content
          ? parseClipboardText(graph.raw_content).nodes.length
          : 0;
        if (live) setParsed({ id, count });
      },
      () => live && setParsed({ id, count: 0 }),
    );
    return () => {
      live = false;
    };
  }, [id, stored, updated, revision]);
  if (!id) return null;
  if (stored > 0) return stored;
  return parsed?.id === id ? parsed.count : null;
}
