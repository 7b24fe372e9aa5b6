// Canvas wires: their look, their waypoints and the fanning of wires that leave one pin.
import { pinColor } from "./colors";
import type { CanvasEdge, Point, WaypointMap, WireStyle } from "./types";

export interface EdgeEnds {
  id: string;
  source: string;
  sourceHandle: string;
  target: string;
  targetHandle: string;
}

export function wireType(style: string): "orthogonal" | "reroutable" {
  return style === "step" ? "orthogonal" : "reroutable";
}

export function wireStyleOf(style: string): WireStyle {
  return style === "step" ? "step" : "bezier";
}

export function buildCanvasEdge(
  ends: EdgeEnds,
  pinTypes: ReadonlyMap<string, string>,
  waypoints: WaypointMap,
  onWaypointChange: (edgeId: string, waypoints: Point[]) => void,
  style: string,
): CanvasEdge {
  const type = pinTypes.get(ends.sourceHandle) ?? "object";
  const isExec = type === "exec";
  const color = pinColor(type);
  return {
    ...ends,
    type: wireType(style),
    animated: false,
    style: {
      stroke: color,
      strokeWidth: isExec ? 2.5 : 1.5,
      opacity: isExec ? 0.9 : 0.8,
    },
    data: {
      color,
      isExec,
      waypoints: waypoints[ends.id] ?? [],
      onWaypointChange,
    },
  };
}

const SPREAD_PX = 28;

/** Fans out wires that leave one pin: the k-th of n is moved down by (k − (n − 1) / 2) × 28 px. */
export function spreadParallelEdges(edges: CanvasEdge[]): void {
  const groups = new Map<string, CanvasEdge[]>();
  for (const edge of edges) {
    const key = `${edge.source}\n${edge.sourceHandle ?? ""}`;
    const group = groups.get(key);
    if (group) group.push(edge);
    else groups.set(key, [edge]);
  }
  for (const group of groups.values()) {
    if (group.length < 2) continue;
    group.forEach((edge, k) => {
      if (edge.data)
        edge.data.spreadOffset = (k - (group.length - 1) / 2) * SPREAD_PX;
    });
  }
}
