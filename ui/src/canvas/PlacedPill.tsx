import type { CanvasNode } from "./types";

/** "3/12 placed" over the canvas; counts only placed ids that are cards of the graph shown. */
export function PlacedPill({
  nodes,
  placed,
}: {
  nodes: CanvasNode[];
  placed: Set<string>;
}) {
  let total = 0;
  let count = 0;
  for (const n of nodes) {
    if (n.type !== "bp") continue;
    total++;
    if (placed.has(n.id)) count++;
  }
  if (count === 0) return null;
  const all = count === total;
  return (
    <div
      role="status"
      className={`pointer-events-none absolute top-2 left-1/2 z-10 -translate-x-1/2 rounded-full border px-3 py-0.5 tx-sm ${
        all
          ? "border-green bg-green/20 text-green"
          : "border-border2 bg-bg2/90 text-fg2"
      }`}
    >
      {all && "✓ "}
      {count}/{total} placed
    </div>
  );
}
