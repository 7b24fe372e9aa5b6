import {
  Position,
  getBezierPath,
  useStore,
  useStoreApi,
  type InternalNode,
  type ReactFlowState,
} from "@xyflow/react";
import { useMemo } from "react";
import type { CanvasEdge, CanvasEdgeData, CanvasNode, Point } from "./types";
import { FarLayer, type FarPath } from "./FarLayer";
import { bezierChainPath, orthogonalPath, spreadBezierPath } from "./wirePaths";

const selectNodes = (s: ReactFlowState) => s.nodes;

function handlePoint(
  node: InternalNode<CanvasNode>,
  handleId: string | null | undefined,
  type: "source" | "target",
): Point | null {
  const handle = node.internals.handleBounds?.[type]?.find(
    (h) => h.id === handleId,
  );
  if (!handle) return null;
  const { x, y } = node.internals.positionAbsolute;
  return {
    x: x + handle.x + (type === "source" ? handle.width : 0),
    y: y + handle.y + handle.height / 2,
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

// One path per look (colour, width, opacity) for the given wires.
function wireGroups(
  edges: CanvasEdge[],
  lookup: ReactFlowState<CanvasNode, CanvasEdge>["nodeLookup"],
): FarPath[] {
  const paths = new Map<string, string[]>();
  for (const edge of edges) {
    const source = lookup.get(edge.source);
    const target = lookup.get(edge.target);
    if (!source || !target) continue;
    const s = handlePoint(source, edge.sourceHandle, "source");
    const t = handlePoint(target, edge.targetHandle, "target");
    if (!s || !t) continue;
    const key = `${edge.data?.color ?? "#888"}|${edge.data?.isExec ? 2.5 : 1.5}|${edge.style?.opacity ?? 1}`;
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

// The ids of the nodes being dragged, as one string so that a drag's moves compare equal.
const selectDragged = (s: ReactFlowState) => {
  let ids = "";
  for (const n of s.nodes) if (n.dragging) ids += `${n.id}\n`;
  return ids;
};

/**
 * Every wire at far zoom, as one path per look: thousands of wires cost a few elements and no
 * per-wire work while the view moves. While nodes are dragged only their own wires are drawn
 * again; the others stay one still layer. Nothing here can be grabbed; close up the library's
 * own wires take over.
 */
export function FarWires({ edges }: { edges: CanvasEdge[] }) {
  const nodes = useStore(selectNodes);
  const dragged = useStore(selectDragged);
  const store = useStoreApi<CanvasNode, CanvasEdge>();
  const [still, moving] = useMemo(() => {
    if (dragged === "") return [edges, []];
    const ids = new Set(dragged.split("\n"));
    const touches = (e: CanvasEdge) => ids.has(e.source) || ids.has(e.target);
    return [edges.filter((e) => !touches(e)), edges.filter(touches)];
  }, [edges, dragged]);
  // The lookup is updated in place; the node list changes with it. During a drag the still
  // wires keep their shapes, so they are not drawn again on each move.
  const settled = dragged === "" ? nodes : null;
  const stillGroups = useMemo(
    () => wireGroups(still, store.getState().nodeLookup),
    [still, settled, store],
  );
  const movingGroups = useMemo(
    () => wireGroups(moving, store.getState().nodeLookup),
    [moving, nodes, store],
  );
  return (
    <FarLayer still={stillGroups} moving={movingGroups} data-far-wires="" />
  );
}
