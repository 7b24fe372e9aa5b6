// Geometry of the two wire shapes and of the gestures that bend them. Pure: points in, SVG path
// text or new waypoint lists out.
import type { Point } from "./types";

/** Cubic curves through every waypoint, each leaving and entering horizontally. */
export function bezierChainPath(points: Point[]): string {
  let path = "";
  for (let i = 0; i + 1 < points.length; i++) {
    const a = points[i];
    const b = points[i + 1];
    const d = Math.max(60, Math.abs(b.x - a.x) / 2);
    path += `M ${a.x} ${a.y} C ${a.x + d} ${a.y}, ${b.x - d} ${b.y}, ${b.x} ${b.y} `;
  }
  return path.trim();
}

/** One curve whose control points are pushed down by the fan-out offset. */
export function spreadBezierPath(s: Point, t: Point, offset: number): string {
  const d = Math.max(60, 0.35 * Math.abs(t.x - s.x));
  return `M ${s.x} ${s.y} C ${s.x + d} ${s.y + offset}, ${t.x - d} ${t.y + offset}, ${t.x} ${t.y}`;
}

const STEP_OUT = 40;

const polyline = (points: [number, number][]) =>
  points.map(([x, y], i) => `${i === 0 ? "M" : "L"} ${x} ${y}`).join(" ");

/**
 * The "step" wire: one vertical run, or three when it is reshaped or runs backwards. The first
 * waypoint's x is the bend x (y 0) or the exit x (y the middle run's y); the second's x the entry x.
 */
export function orthogonalPath(s: Point, t: Point, waypoints: Point[]): string {
  const [w0, w1] = waypoints;
  const my = (s.y + t.y) / 2;
  if (t.x < s.x) {
    const y = w0?.y ?? my;
    return polyline([
      [s.x, s.y],
      [s.x + STEP_OUT, s.y],
      [s.x + STEP_OUT, y],
      [t.x - STEP_OUT, y],
      [t.x - STEP_OUT, t.y],
      [t.x, t.y],
    ]);
  }
  if (!w0 || w0.y === 0) {
    const x = w0?.x ?? (s.x + t.x) / 2;
    return polyline([
      [s.x, s.y],
      [x, s.y],
      [x, t.y],
      [t.x, t.y],
    ]);
  }
  const x1 = w0.x;
  const x2 = w1?.x ?? t.x - STEP_OUT;
  return polyline([
    [s.x, s.y],
    [x1, s.y],
    [x1, w0.y],
    [x2, w0.y],
    [x2, t.y],
    [t.x, t.y],
  ]);
}

function distanceToSegment(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length2 = dx * dx + dy * dy;
  const t =
    length2 === 0
      ? 0
      : Math.max(
          0,
          Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2),
        );
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** Puts p into the waypoint list before the waypoint that ends the segment nearest to it. */
export function insertWaypoint(
  waypoints: Point[],
  p: Point,
  start: Point,
  end: Point,
): Point[] {
  if (waypoints.length === 0) return [p];
  const points = [start, ...waypoints, end];
  let best = 0;
  let bestDistance = Infinity;
  for (let i = 0; i + 1 < points.length; i++) {
    const d = distanceToSegment(p, points[i], points[i + 1]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return [...waypoints.slice(0, best), p, ...waypoints.slice(best)];
}

export type StepHandle = "backward" | "bendX" | "exitX" | "entryX" | "midY";

/** The ends of a "step" wire as its gestures see them. */
export interface StepWire {
  sourceX: number;
  sourceY: number;
  sourceRight: number;
  targetLeft: number;
  waypoints: Point[];
}

const GRAB_PX = 20;

export function isBackward(wire: StepWire): boolean {
  return wire.targetLeft < wire.sourceX - GRAB_PX;
}

const isThreeSegment = (wire: StepWire) =>
  wire.waypoints[0] !== undefined && wire.waypoints[0].y !== 0;

/** Which part of a "step" wire the pointer (canvas x) grabs at this zoom. */
export function stepHandleAt(
  wire: StepWire,
  x: number,
  zoom: number,
): StepHandle {
  if (isBackward(wire)) return "backward";
  const [w0, w1] = wire.waypoints;
  const near = (at: number) => Math.abs(x - at) * zoom <= GRAB_PX;
  if (isThreeSegment(wire)) {
    if (near(w0?.x ?? wire.sourceRight + STEP_OUT)) return "exitX";
    if (near(w1?.x ?? wire.targetLeft - STEP_OUT)) return "entryX";
    return "midY";
  }
  return near(w0?.x ?? (wire.sourceRight + wire.targetLeft) / 2)
    ? "bendX"
    : "midY";
}

/** What a drag keeps from the wire's shape when it starts. */
export interface StepDragStart {
  exitX: number | null;
  midY: number | null;
  entryX: number;
}

export function stepDragStart(wire: StepWire): StepDragStart {
  const [w0, w1] = wire.waypoints;
  const threeSegment = isThreeSegment(wire);
  return {
    exitX: threeSegment ? (w0?.x ?? wire.sourceRight + STEP_OUT) : null,
    midY: threeSegment ? (w0?.y ?? wire.sourceY ?? 60) : null,
    entryX: w1?.x ?? wire.targetLeft - STEP_OUT,
  };
}

/** The waypoints while a handle is dragged to the pointer p (canvas coordinates). */
export function stepDragWaypoints(
  handle: StepHandle,
  start: StepDragStart,
  wire: StepWire,
  p: Point,
): Point[] {
  const w0 = wire.waypoints[0];
  const exitX = start.exitX ?? w0?.x ?? wire.sourceRight + STEP_OUT;
  const midY = start.midY ?? w0?.y ?? 0;
  switch (handle) {
    case "backward":
      return [{ x: 0, y: p.y }];
    case "bendX":
      return [{ x: p.x, y: 0 }];
    case "midY":
      return [
        { x: exitX, y: p.y },
        { x: start.entryX, y: 0 },
      ];
    case "exitX":
      return [
        { x: p.x, y: midY },
        { x: start.entryX, y: 0 },
      ];
    case "entryX":
      return [
        { x: exitX, y: midY },
        { x: p.x, y: 0 },
      ];
  }
}
