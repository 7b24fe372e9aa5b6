import { Position, getBezierPath } from "@xyflow/react";
import type { CanvasEdge, CanvasEdgeData, CanvasNode, Point } from "./types";
import { FarLayer, cellOf, useFarPaths, type FarPath } from "./FarLayer";
import { bezierChainPath, orthogonalPath, spreadBezierPath } from "./wirePaths";

// A wire's end, from the handles every node declares before it is drawn.
function handlePoint(
  node: CanvasNode,
  handleId: string | null | undefined,
  type: "source" | "target",
): Point | null {
  const handle = node.handles?.find(
    (h) => h.type === type && h.id === handleId,
  );
  if (!handle) return null;
  const { x, y } = node.position;
  return {
    x: x + handle.x + (type === "source" ? (handle.width ?? 1) : 0),
    y: y + handle.y + (handle.height ?? 1) / 2,
  };
}

/** The shape of one wire between two points, as both wire styles draw it. */
export function wirePath(
  type: string | undefined,
  data: CanvasEdgeData | undefined,
  s: Point,
  t: Point,
): string {
  const waypoints = data?.waypoints ?? [];
  if (type === "orthogonal") return orthogonalPath(s, t, waypoints);
  if (waypoints.length > 0) return bezierChainPath([s, ...waypoints, t]);
  const offset = data?.spreadOffset ?? 0;
  if (offset !== 0) return spreadBezierPath(s, t, offset);
  return getBezierPath({
    sourceX: s.x,
    sourceY: s.y,
    sourcePosition: Position.Right,
    targetX: t.x,
    targetY: t.y,
    targetPosition: Position.Left,
  })[0];
}

// One path per look (colour, width, opacity) and cell of the grid where the wires start.
function wireGroups(edges: CanvasEdge[], nodes: CanvasNode[]): FarPath[] {
  // Only the wires' own ends: while a card is dragged these are a few of thousands of nodes.
  const ends = new Set<string>();
  for (const edge of edges) ends.add(edge.source).add(edge.target);
  const lookup = new Map<string, CanvasNode>();
  for (const n of nodes) if (ends.has(n.id)) lookup.set(n.id, n);
  const paths = new Map<string, string[]>();
  for (const edge of edges) {
    const source = lookup.get(edge.source);
    const target = lookup.get(edge.target);
    if (!source || !target) continue;
    const s = handlePoint(source, edge.sourceHandle, "source");
    const t = handlePoint(target, edge.targetHandle, "target");
    if (!s || !t) continue;
    const key = `${edge.data?.color ?? "#888"}|${edge.data?.isExec ? 2.5 : 1.5}|${edge.style?.opacity ?? 1}|${cellOf(s.x, s.y)}`;
    const list = paths.get(key);
    const d = wirePath(edge.type, edge.data, s, t);
    if (list) list.push(d);
    else paths.set(key, [d]);
  }
  return [...paths].map(([key, ds]) => {
    const [stroke, strokeWidth, opacity] = key.split("|");
    const look = {
      d: ds.join(" "),
      fill: "none",
      stroke,
      strokeWidth,
      opacity,
    };
    return { key, look };
  });
}

const touches = (edge: CanvasEdge, ids: ReadonlySet<string>) =>
  ids.has(edge.source) || ids.has(edge.target);

/**
 * Every wire at far zoom, as one path per look: thousands of wires cost a few elements and no
 * per-wire work while the view moves. While nodes are dragged only their own wires are drawn
 * again; the others stay one still layer. Nothing here can be grabbed; close up the library's
 * own wires take over.
 */
export function FarWires({
  edges,
  nodes,
}: {
  edges: CanvasEdge[];
  nodes: CanvasNode[];
}) {
  const { still, moving } = useFarPaths(nodes, edges, touches, wireGroups);
  return <FarLayer still={still} moving={moving} data-far-wires="" />;
}
