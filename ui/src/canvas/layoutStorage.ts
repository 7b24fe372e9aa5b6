// The layout the user makes on a function's canvas, kept in browser storage only: positions,
// viewport, placed marks and waypoints. Unreadable values count as absent.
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

export function writePositions(
  functionId: string,
  nodes: { id: string; position: Point }[],
): void {
  const positions = Object.fromEntries(
    nodes.map((n) => [n.id, { x: n.position.x, y: n.position.y }]),
  );
  writeStored(
    positionsKey(functionId),
    JSON.stringify({ nodeCount: nodes.length, positions }),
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

export function writePlaced(functionId: string, placed: Set<string>): void {
  writeStored(placedKey(functionId), JSON.stringify([...placed]));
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

export function writeWaypoints(
  functionId: string,
  style: WireStyle,
  map: WaypointMap,
): void {
  writeStored(waypointsKey(functionId, style), JSON.stringify(map));
}

export function forgetWaypoints(functionId: string): void {
  removeStored(waypointsKey(functionId, "bezier"));
  removeStored(waypointsKey(functionId, "step"));
}
