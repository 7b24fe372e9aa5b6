import { Panel, useStore, type ReactFlowState, type Rect } from "@xyflow/react";
import { useLayoutEffect, useMemo, useRef } from "react";
import { graphBounds, nodeSize } from "./bounds";
import { isDragged } from "./FarCards";
import { useFarPaths, type FarPath } from "./FarLayer";
import type { CanvasNode } from "./types";

const WIDTH = 200;
const HEIGHT = 150;
const MASK = "rgba(0,0,0,0.3)";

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

/**
 * The cards at rest as a bitmap of `bounds`, drawn again only when they change: while the view
 * moves only its place in the overview does, which the window draws as a scaled image instead
 * of thousands of shapes on every frame.
 */
function RestingCards({
  paths,
  bounds,
  place,
}: {
  paths: FarPath[];
  bounds: Rect;
  place: { x: number; y: number; scale: number };
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    const el = canvas.current;
    const context = el?.getContext("2d");
    if (!el || !context) return;
    const fit = Math.min(WIDTH / bounds.width, HEIGHT / bounds.height);
    const ratio = (Number.isFinite(fit) ? fit : 1) * window.devicePixelRatio;
    el.width = Math.max(1, Math.ceil(bounds.width * ratio));
    el.height = Math.max(1, Math.ceil(bounds.height * ratio));
    context.setTransform(
      ratio,
      0,
      0,
      ratio,
      -bounds.x * ratio,
      -bounds.y * ratio,
    );
    context.fillStyle = getComputedStyle(el).color;
    for (const p of paths) if (p.look.d) context.fill(new Path2D(p.look.d));
  }, [paths, bounds]);
  return (
    <canvas
      ref={canvas}
      className="pointer-events-none absolute"
      style={{
        color: "var(--color-accent)",
        left: place.x + bounds.x * place.scale,
        top: place.y + bounds.y * place.scale,
        width: bounds.width * place.scale,
        height: bounds.height * place.scale,
      }}
    />
  );
}

/**
 * The overview in the canvas's corner: every card of `nodes` (the canvas's own, which a drag at
 * far zoom moves before the library's do) in the accent colour, the view unmasked.
 */
export function CanvasMiniMap({ nodes }: { nodes: CanvasNode[] }) {
  const [vx, vy, vw, vh] = useStore(selectView).split(" ").map(Number);
  const { still, moving } = useFarPaths(nodes, nodes, isDragged, cardsPath);
  const cards = useMemo(() => graphBounds(nodes), [nodes]);
  // The cards a drag leaves still keep the bitmap and the place they had when it began.
  const resting = useRef(cards);
  if (moving.length === 0) resting.current = cards;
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
  // The drawing's place in the panel, as the view box (centred, whole) puts it.
  const k = Math.min(WIDTH / w, HEIGHT / h);
  const place = {
    x: (WIDTH - w * k) / 2 - x * k,
    y: (HEIGHT - h * k) / 2 - y * k,
    scale: k,
  };
  return (
    <Panel position="bottom-right" className="react-flow__minimap">
      {resting.current && (
        <RestingCards paths={still} bounds={resting.current} place={place} />
      )}
      <svg
        className="relative"
        width={WIDTH}
        height={HEIGHT}
        viewBox={`${x} ${y} ${w} ${h}`}
        role="img"
        aria-label="Mini map"
      >
        {moving.map((p, i) => (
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
