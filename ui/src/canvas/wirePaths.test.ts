import { describe, expect, test, vi, beforeEach } from "vitest";
import { spreadParallelEdges } from "./edges";
import type { CanvasEdge } from "./types";
import {
  bezierChainPath,
  insertWaypoint,
  orthogonalPath,
  spreadBezierPath,
  stepDragStart,
  stepDragWaypoints,
  stepHandleAt,
  type StepWire,
} from "./wirePaths";

beforeEach(() => {
  vi.stubGlobal("document", { documentElement: { getAttribute: () => null } });
  return () => vi.unstubAllGlobals();
});

// The corner points of a path made of M and L commands.
const corners = (path: string) =>
  [...path.matchAll(/[ML] (-?[\d.]+) (-?[\d.]+)/g)].map((m) => [
    Number(m[1]),
    Number(m[2]),
  ]);

describe("orthogonalPath", () => {
  const s = { x: 0, y: 0 };
  const t = { x: 200, y: 100 };
  test.each([
    [
      "automatic: one run at the middle",
      t,
      [],
      [
        [0, 0],
        [100, 0],
        [100, 100],
        [200, 100],
      ],
    ],
    [
      "bend x",
      t,
      [{ x: 30, y: 0 }],
      [
        [0, 0],
        [30, 0],
        [30, 100],
        [200, 100],
      ],
    ],
    [
      "three runs with exit x, middle y and entry x",
      t,
      [
        { x: 20, y: -50 },
        { x: 180, y: 0 },
      ],
      [
        [0, 0],
        [20, 0],
        [20, -50],
        [180, -50],
        [180, 100],
        [200, 100],
      ],
    ],
    [
      "three runs without an entry x go in 40 px before the target",
      t,
      [{ x: 20, y: -50 }],
      [
        [0, 0],
        [20, 0],
        [20, -50],
        [160, -50],
        [160, 100],
        [200, 100],
      ],
    ],
    [
      "backwards: around both nodes at the middle y",
      { x: -200, y: 100 },
      [],
      [
        [0, 0],
        [40, 0],
        [40, 50],
        [-240, 50],
        [-240, 100],
        [-200, 100],
      ],
    ],
    [
      "backwards at the stored y",
      { x: -200, y: 100 },
      [{ x: 0, y: 300 }],
      [
        [0, 0],
        [40, 0],
        [40, 300],
        [-240, 300],
        [-240, 100],
        [-200, 100],
      ],
    ],
  ])("%s", (_, target, waypoints, expected) => {
    expect(corners(orthogonalPath(s, target, waypoints))).toEqual(expected);
  });
});

describe("bezier paths", () => {
  test("a curve per pair of points, with control points at least 60 px out", () => {
    expect(
      bezierChainPath([
        { x: 0, y: 0 },
        { x: 50, y: 10 },
        { x: 450, y: 20 },
      ]),
    ).toBe("M 0 0 C 60 0, -10 10, 50 10 M 50 10 C 250 10, 250 20, 450 20");
  });
  test("a fanned wire pushes both control points down by its offset", () => {
    expect(spreadBezierPath({ x: 0, y: 0 }, { x: 400, y: 0 }, 14)).toBe(
      "M 0 0 C 140 14, 260 14, 400 0",
    );
  });
});

describe("insertWaypoint", () => {
  const start = { x: 0, y: 0 };
  const end = { x: 400, y: 0 };
  test.each([
    ["the first goes in alone", [], { x: 200, y: 50 }, [[200, 50]]],
    [
      "a later point along the wire goes after",
      [[100, 0]],
      { x: 300, y: 0 },
      [
        [100, 0],
        [300, 0],
      ],
    ],
    [
      "an earlier point goes before",
      [[300, 0]],
      { x: 100, y: 0 },
      [
        [100, 0],
        [300, 0],
      ],
    ],
    [
      "between two",
      [
        [100, 0],
        [300, 0],
      ],
      { x: 200, y: 5 },
      [
        [100, 0],
        [200, 5],
        [300, 0],
      ],
    ],
  ])("%s", (_, existing, p, expected) => {
    const list = existing.map(([x, y]) => ({ x, y }));
    expect(insertWaypoint(list, p, start, end).map((w) => [w.x, w.y])).toEqual(
      expected,
    );
  });

  test("two double-clicks in either order give the wire's order", () => {
    const a = { x: 100, y: 0 };
    const b = { x: 300, y: 0 };
    const ab = insertWaypoint(insertWaypoint([], a, start, end), b, start, end);
    const ba = insertWaypoint(insertWaypoint([], b, start, end), a, start, end);
    expect(ab).toEqual([a, b]);
    expect(ba).toEqual([a, b]);
  });
});

describe("step wire gestures", () => {
  const wire = (
    waypoints: StepWire["waypoints"],
    targetLeft = 600,
  ): StepWire => ({
    sourceX: 0,
    sourceY: 10,
    sourceRight: 200,
    targetLeft,
    waypoints,
  });

  test.each([
    ["a one-bend wire offers its bend x near it", wire([]), 405, 1, "bendX"],
    ["and the middle y away from it", wire([]), 300, 1, "midY"],
    [
      "the bend is nearer on screen when zoomed out",
      wire([]),
      430,
      0.5,
      "bendX",
    ],
    [
      "a three-run wire offers its exit x",
      wire([
        { x: 260, y: 80 },
        { x: 500, y: 0 },
      ]),
      255,
      1,
      "exitX",
    ],
    [
      "its entry x",
      wire([
        { x: 260, y: 80 },
        { x: 500, y: 0 },
      ]),
      510,
      1,
      "entryX",
    ],
    [
      "and the middle y between",
      wire([
        { x: 260, y: 80 },
        { x: 500, y: 0 },
      ]),
      380,
      1,
      "midY",
    ],
    [
      "a backward wire only its middle y",
      wire([{ x: 100, y: 0 }], -100),
      100,
      1,
      "backward",
    ],
  ])("%s", (_, w, x, zoom, handle) => {
    expect(stepHandleAt(w, x, zoom)).toBe(handle);
  });

  test.each([
    ["bend x", wire([]), "bendX", [[350, 0]]],
    [
      "middle y of a one-bend wire keeps its bend as exit",
      wire([{ x: 420, y: 0 }]),
      "midY",
      [
        [420, 77],
        [560, 0],
      ],
    ],
    [
      "exit x keeps the middle y and entry",
      wire([
        { x: 260, y: 80 },
        { x: 500, y: 0 },
      ]),
      "exitX",
      [
        [350, 80],
        [500, 0],
      ],
    ],
    [
      "entry x keeps the exit and middle y",
      wire([
        { x: 260, y: 80 },
        { x: 500, y: 0 },
      ]),
      "entryX",
      [
        [260, 80],
        [350, 0],
      ],
    ],
    ["backward", wire([], -100), "backward", [[0, 77]]],
  ] as const)("dragging the %s", (_, w, handle, expected) => {
    const start = stepDragStart(w);
    const moved = stepDragWaypoints(handle, start, w, { x: 350, y: 77 });
    expect(moved.map((p) => [p.x, p.y])).toEqual(expected);
  });
});

describe("spreadParallelEdges", () => {
  const edge = (
    id: string,
    source: string,
    handle: string,
    waypoints = 0,
  ): CanvasEdge => ({
    id,
    source,
    sourceHandle: handle,
    target: "t",
    targetHandle: id,
    data: {
      color: "",
      isExec: false,
      waypoints: Array(waypoints).fill({ x: 0, y: 0 }),
    },
  });
  test.each([
    [
      "three from one pin",
      [edge("a", "n", "p"), edge("b", "n", "p"), edge("c", "n", "p")],
      [-28, 0, 28],
    ],
    ["two from one pin", [edge("a", "n", "p"), edge("b", "n", "p")], [-14, 14]],
    ["one", [edge("a", "n", "p")], [undefined]],
    [
      "different pins",
      [edge("a", "n", "p"), edge("b", "n", "q")],
      [undefined, undefined],
    ],
    [
      "same pin id on two nodes",
      [edge("a", "n", "p"), edge("b", "m", "p")],
      [undefined, undefined],
    ],
  ])("%s", (_, edges, offsets) => {
    spreadParallelEdges(edges);
    expect(edges.map((e) => e.data?.spreadOffset)).toEqual(offsets);
  });
});
