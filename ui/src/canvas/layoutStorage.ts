// The layout the user makes on a function's canvas, kept in browser storage only: positions,
// viewport, placed marks and waypoints. Unreadable values count as absent. Pages open on one
// function share these keys, so a write reads what is stored and changes only what this page
// changed.
import type { Viewport } from "@xyflow/react";
import { readStored, removeStored, writeStored } from "../store";
import type { Point, WaypointMap, WireStyle } from "./types";

export const positionsKey = (functionId: string) => `wv_pos_${functionId}`;
export const viewportKey = (functionId: string) => `wv_vp_${functionId}`;
export const placedKey = (functionId: string) => `wv_placed_${functionId}`;
export const waypointsKey = (functionId: string, style: WireStyle) =>
  style === "step" ? `wv_wpts_step_${functionId}` : `wv_wpts_${functionId}`;

function readJson(key: string): unknown {
  const text = readStored(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);
const isPoint = (v: unknown): v is Point =>
  isRecord(v) && Number.isFinite(v.x) && Number.isFinite(v.y);

export interface StoredPositions {
  nodeCount: number;
  positions: Map<string, Point>;
}

/** Saved positions; the older form, a bare map of node id to position, counts its keys. */
export function parseStoredPositions(value: unknown): StoredPositions {
  const empty = { nodeCount: 0, positions: new Map<string, Point>() };
  if (!isRecord(value)) return empty;
  const current = isRecord(value.positions);
  const map = current ? (value.positions as Record<string, unknown>) : value;
  const positions = new Map<string, Point>();
  for (const [id, p] of Object.entries(map))
    if (isPoint(p)) positions.set(id, { x: p.x, y: p.y });
  const nodeCount = current
    ? typeof value.nodeCount === "number"
      ? value.nodeCount
      : 0
    : Object.keys(map).length;
  return { nodeCount, positions };
}

export function readPositions(functionId: string): StoredPositions {
  return parseStoredPositions(readJson(positionsKey(functionId)));
}

/**
 * Stores the positions of the nodes this page moved over what is stored, so another page's
 * moves of other nodes stay. Positions saved for a graph of another size are dropped.
 */
export function writePositions(
  functionId: string,
  moved: { id: string; position: Point }[],
  nodeCount: number,
): void {
  const stored = readPositions(functionId);
  const positions =
    stored.nodeCount === nodeCount
      ? stored.positions
      : new Map<string, Point>();
  for (const n of moved)
    positions.set(n.id, { x: n.position.x, y: n.position.y });
  writeStored(
    positionsKey(functionId),
    JSON.stringify({ nodeCount, positions: Object.fromEntries(positions) }),
  );
}

export function forgetPositions(functionId: string): void {
  removeStored(positionsKey(functionId));
}

/** Saved positions apply only to the graph they were saved for: the same number of nodes. */
export function applicablePositions(
  saved: StoredPositions,
  nodeCount: number,
): Map<string, Point> | null {
  return saved.positions.size > 0 && saved.nodeCount === nodeCount
    ? saved.positions
    : null;
}

/** The stored viewport: absent, unreadable ("bad") or the value. */
export function readViewport(functionId: string): Viewport | "bad" | null {
  if (readStored(viewportKey(functionId)) === null) return null;
  const v = readJson(viewportKey(functionId));
  return isRecord(v) &&
    Number.isFinite(v.x) &&
    Number.isFinite(v.y) &&
    Number.isFinite(v.zoom)
    ? { x: v.x as number, y: v.y as number, zoom: v.zoom as number }
    : "bad";
}

export function writeViewport(functionId: string, viewport: Viewport): void {
  writeStored(viewportKey(functionId), JSON.stringify(viewport));
}

export function readPlaced(functionId: string): Set<string> {
  const v = readJson(placedKey(functionId));
  return new Set(
    Array.isArray(v) ? v.filter((id) => typeof id === "string") : [],
  );
}

/** Marks or unmarks one node over the stored marks; the marks as now stored. */
export function writePlacedMark(
  functionId: string,
  nodeId: string,
  placed: boolean,
): Set<string> {
  const marks = readPlaced(functionId);
  if (placed) marks.add(nodeId);
  else marks.delete(nodeId);
  writeStored(placedKey(functionId), JSON.stringify([...marks]));
  return marks;
}

export function readWaypoints(
  functionId: string,
  style: WireStyle,
): WaypointMap {
  const v = readJson(waypointsKey(functionId, style));
  const map: WaypointMap = {};
  if (!isRecord(v)) return map;
  for (const [id, list] of Object.entries(v))
    if (Array.isArray(list) && list.every(isPoint))
      map[id] = list.map((p) => ({ x: p.x, y: p.y }));
  return map;
}

/** Sets one wire's waypoints (none: its entry goes) over the stored map; the map as stored. */
export function writeWireWaypoints(
  functionId: string,
  style: WireStyle,
  edgeId: string,
  waypoints: Point[],
): WaypointMap {
  const map = readWaypoints(functionId, style);
  if (waypoints.length === 0) delete map[edgeId];
  else map[edgeId] = waypoints;
  writeStored(waypointsKey(functionId, style), JSON.stringify(map));
  return map;
}

export function forgetWaypoints(functionId: string): void {
  removeStored(waypointsKey(functionId, "bezier"));
  removeStored(waypointsKey(functionId, "step"));
}
