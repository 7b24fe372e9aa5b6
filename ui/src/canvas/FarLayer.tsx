import { ViewportPortal, useStore } from "@xyflow/react";
import { memo, useLayoutEffect, useMemo, useRef, type SVGProps } from "react";
import type { CanvasNode } from "./types";

/** One path of the far view: every shape of one look. */
export interface FarPath {
  key: string;
  look: SVGProps<SVGPathElement>;
}

// The side of the square of graph units whose shapes one path holds: a move repaints the paths
// around the moved card only, where a path across the whole graph would be drawn again whole.
const CELL = 1024;

/** The square of the far view's grid that holds a point, as part of a path's key. */
export const cellOf = (x: number, y: number) =>
  `${Math.floor(x / CELL)},${Math.floor(y / CELL)}`;

type DataAttributes = { [name: `data-${string}`]: string | number };

// The paths a drag leaves alone, the same list on every move of it: hundreds of elements that
// need not be compared again each time the moved cards' paths change.
const StillPaths = memo(function StillPaths({ paths }: { paths: FarPath[] }) {
  return paths.map((p) => <path key={p.key} {...p.look} />);
});

// Screen pixels kept around the moved shapes' box for their strokes, a pixel wide at any zoom:
// in graph units, as many as that is at the lowest zoom the view allows.
const MOVING_MARGIN_PX = 2;

/**
 * The shapes a drag moves, in an element the size of their own box. The window repaints all an
 * element of the far view spans when a shape in it changes: in the still paths' element, or in
 * one reaching from the graph's corner, each move repainted the whole view.
 */
function MovingPaths({ paths }: { paths: FarPath[] }) {
  const margin = MOVING_MARGIN_PX / useStore((s) => s.minZoom);
  const svg = useRef<SVGSVGElement>(null);
  const group = useRef<SVGGElement>(null);
  useLayoutEffect(() => {
    if (!svg.current || !group.current) return;
    const box = group.current.getBBox();
    const x = box.x - margin;
    const y = box.y - margin;
    const width = box.width + 2 * margin;
    const height = box.height + 2 * margin;
    svg.current.setAttribute("viewBox", `${x} ${y} ${width} ${height}`);
    Object.assign(svg.current.style, {
      left: `${x}px`,
      top: `${y}px`,
      width: `${width}px`,
      height: `${height}px`,
    });
  });
  return (
    <svg
      ref={svg}
      className="pointer-events-none absolute overflow-hidden"
      aria-hidden="true"
    >
      <g ref={group}>
        {paths.map((p) => (
          <path key={p.key} {...p.look} />
        ))}
      </g>
    </svg>
  );
}

/**
 * A layer of the far view on the canvas's viewport, in graph units: the still paths, then those
 * of the nodes being dragged, which alone are drawn again on each move. Nothing in it can be
 * grabbed; the canvas finds what is under the pointer itself.
 */
export function FarLayer({
  still,
  moving,
  ...data
}: { still: FarPath[]; moving: FarPath[] } & DataAttributes) {
  return (
    <ViewportPortal>
      <svg
        className="pointer-events-none absolute overflow-visible"
        style={{ left: 0, top: 0, width: 1, height: 1 }}
        aria-hidden="true"
        {...data}
      >
        <StillPaths paths={still} />
      </svg>
      {moving.length > 0 && <MovingPaths paths={moving} />}
    </ViewportPortal>
  );
}

/**
 * The far view's paths for `items`, split by a drag: what the dragged nodes move is drawn again
 * on each move, the rest once when the drag begins. `moves` and `draw` must be stable.
 */
export function useFarPaths<T>(
  nodes: CanvasNode[],
  items: T[],
  moves: (item: T, dragged: ReadonlySet<string>) => boolean,
  draw: (items: T[], nodes: CanvasNode[]) => FarPath[],
): { still: FarPath[]; moving: FarPath[] } {
  // The dragged ids as one string, so that a drag's moves compare equal.
  let dragged = "";
  for (const n of nodes) if (n.dragging) dragged += `${n.id}\n`;
  const latest = useRef(nodes);
  latest.current = nodes;
  // The items as the drag found them: those it leaves still are the same on every move, even
  // where the items themselves are the nodes, new on every move.
  const atRest = useRef(items);
  if (dragged === "") atRest.current = items;
  const restItems = atRest.current;
  const ids = useMemo(() => new Set(dragged.split("\n")), [dragged]);
  const stillItems = useMemo(
    () =>
      dragged === ""
        ? restItems
        : restItems.filter((item) => !moves(item, ids)),
    [restItems, dragged, ids, moves],
  );
  const movingItems = useMemo(
    () => (dragged === "" ? [] : items.filter((item) => moves(item, ids))),
    [items, dragged, ids, moves],
  );
  const settled = dragged === "" ? nodes : null;
  const still = useMemo(
    () => draw(stillItems, latest.current),
    [stillItems, settled, draw],
  );
  const moving = useMemo(
    () => (movingItems.length === 0 ? [] : draw(movingItems, nodes)),
    [movingItems, nodes, draw],
  );
  return { still, moving };
}
