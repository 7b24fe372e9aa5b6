import { describe, expect, test } from "vitest";
import { nodeAt, nodesInside } from "./farHit";
import type { CanvasNode } from "./types";

const box = (id: string, x: number, y: number, w = 100, h = 40) =>
  ({
    id,
    type: "bp",
    position: { x, y },
    width: w,
    height: h,
    data: {},
  }) as CanvasNode;

// a and b overlap; c lies 4 units right of b; later nodes lie on top.
const nodes = [box("a", 0, 0), box("b", 50, 10), box("c", 154, 10)];

describe("nodeAt", () => {
  test.each([
    ["inside a alone", { x: 10, y: 5 }, 0, "a"],
    ["where a and b overlap: the later one", { x: 60, y: 20 }, 0, "b"],
    ["in the gap, no slop", { x: 152, y: 20 }, 0, undefined],
    [
      "in the gap, within slop of both: the later one",
      { x: 152, y: 20 },
      3,
      "c",
    ],
    ["on b with slop reaching c: b itself", { x: 149, y: 20 }, 6, "b"],
    ["far from every card", { x: 500, y: 500 }, 3, undefined],
  ])("%s", (_, p, slop, id) => {
    expect(nodeAt(nodes, p, slop)?.id).toBe(id);
  });
});

describe("nodesInside", () => {
  test.each([
    ["a box around a and b", { x: -1, y: -1 }, { x: 151, y: 51 }, ["a", "b"]],
    [
      "drawn from the other corner",
      { x: 151, y: 51 },
      { x: -1, y: -1 },
      ["a", "b"],
    ],
    [
      "a box cutting b takes a alone",
      { x: -1, y: -1 },
      { x: 120, y: 60 },
      ["a"],
    ],
    ["an empty box", { x: 300, y: 300 }, { x: 400, y: 400 }, []],
  ])("%s", (_, from, to, ids) => {
    expect(nodesInside(nodes, from, to).map((n) => n.id)).toEqual(ids);
  });
});
