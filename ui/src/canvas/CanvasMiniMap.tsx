import { Panel, useStore, type ReactFlowState } from "@xyflow/react";
import { useMemo } from "react";
import { graphBounds, nodeSize } from "./bounds";
import { isDragged } from "./FarCards";
import { useFarPaths, type FarPath } from "./FarLayer";
import type { CanvasNode } from "./types";

const WIDTH = 200;
const HEIGHT = 150;
const MASK = "rgba(0,0,0,0.3)";

const selectNodes = (s: ReactFlowState) => s.nodes as CanvasNode[];
const selectView = (s: ReactFlowState) => {
  const [x, y, zoom] = s.transform;
  return `${-x / zoom} ${-y / zoom} ${s.width / zoom} ${s.height / zoom}`;
};

// All cards as one path: one element to draw however large the graph, and nothing in it
// changes while the view pans; a drag draws again only the cards it moves.
function cardsPath(nodes: CanvasNode[]): FarPath[] {
  let d = "";
  for (const n of nodes) {
    const { width: w, height: h } = nodeSize(n);
    d += `M${n.position.x},${n.position.y}h${w}v${h}h${-w}z`;
  }
  return [{ key: "cards", look: { d, fill: "var(--color-accent)" } }];
}

/** The overview in the canvas's corner: every card in the accent colour, the view unmasked. */
export function CanvasMiniMap() {
  const nodes = useStore(selectNodes);
  const [vx, vy, vw, vh] = useStore(selectView).split(" ").map(Number);
  const { still, moving } = useFarPaths(nodes, nodes, isDragged, cardsPath);
  const cards = useMemo(() => graphBounds(nodes), [nodes]);
  const x0 = Math.min(vx, cards?.x ?? vx);
  const y0 = Math.min(vy, cards?.y ?? vy);
  const x1 = Math.max(vx + vw, cards ? cards.x + cards.width : vx + vw);
  const y1 = Math.max(vy + vh, cards ? cards.y + cards.height : vy + vh);
  const scale = Math.max((x1 - x0) / WIDTH, (y1 - y0) / HEIGHT) || 1;
  const pad = 5 * scale;
  const w = WIDTH * scale + 2 * pad;
  const h = HEIGHT * scale + 2 * pad;
  const x = x0 - (WIDTH * scale - (x1 - x0)) / 2 - pad;
  const y = y0 - (HEIGHT * scale - (y1 - y0)) / 2 - pad;
  return (
    <Panel position="bottom-right" className="react-flow__minimap">
      <svg
        width={WIDTH}
        height={HEIGHT}
        viewBox={`${x} ${y} ${w} ${h}`}
        role="img"
        aria-label="Mini map"
      >
        {[...still, ...moving].map((p, i) => (
          <path key={i} {...p.look} />
        ))}
        <path
          d={`M${x},${y}h${w}v${h}h${-w}z M${vx},${vy}h${vw}v${vh}h${-vw}z`}
          fill={MASK}
          fillRule="evenodd"
        />
      </svg>
    </Panel>
  );
}
