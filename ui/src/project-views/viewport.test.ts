import { describe, expect, test } from "vitest";
import {
  DEFAULT_VIEWPORT,
  movedPastClick,
  panBy,
  parseViewport,
  sideWidth,
  zoomAt,
} from "./viewport";

describe("stored viewport", () => {
  test.each([
    ["absent", null, DEFAULT_VIEWPORT],
    ["not JSON", "{tx:", DEFAULT_VIEWPORT],
    ["a list", "[1,2,3]", DEFAULT_VIEWPORT],
    ["a number", "5", DEFAULT_VIEWPORT],
    [
      "whole",
      '{"tx":-40,"ty":12.5,"scale":2}',
      { tx: -40, ty: 12.5, scale: 2 },
    ],
    ["missing values", '{"ty":7}', { tx: 20, ty: 7, scale: 1 }],
    ["a text value", '{"tx":"10","ty":0,"scale":1}', DEFAULT_VIEWPORT],
    ["a null value", '{"tx":null,"ty":0,"scale":1}', DEFAULT_VIEWPORT],
    ["an overflowing value", '{"tx":1e999,"ty":0,"scale":1}', DEFAULT_VIEWPORT],
    [
      "a scale above the range",
      '{"tx":0,"ty":0,"scale":50}',
      { tx: 0, ty: 0, scale: 3 },
    ],
    [
      "a zero scale",
      '{"tx":0,"ty":0,"scale":0}',
      { tx: 0, ty: 0, scale: 0.25 },
    ],
  ])("%s", (_, text, expected) => {
    expect(parseViewport(text)).toEqual(expected);
  });
});

describe("zoom about the pointer", () => {
  test.each([
    ["in", -1, 1.12],
    ["out", 1, 1 / 1.12],
  ])("one step %s scales by the factor", (_, delta, scale) => {
    expect(zoomAt({ tx: 0, ty: 0, scale: 1 }, 0, 0, delta).scale).toBeCloseTo(
      scale,
    );
  });

  test.each([
    ["in at the top", 3, -1],
    ["out at the bottom", 0.25, 1],
  ])("zooming %s changes nothing", (_, scale, delta) => {
    const vp = { tx: 13, ty: -7, scale };
    expect(zoomAt(vp, 100, 50, delta)).toEqual(vp);
  });

  test.each([
    [{ tx: 20, ty: 20, scale: 1 }, 300, 200, -1],
    [{ tx: -150, ty: 75, scale: 2.4 }, 10, 400, 1],
    [{ tx: 0, ty: 0, scale: 0.3 }, 640, 0, 1],
  ])(
    "the canvas point under the pointer keeps its place: %j at (%i, %i)",
    (vp, px, py, delta) => {
      const next = zoomAt(vp, px, py, delta);
      const before = [(px - vp.tx) / vp.scale, (py - vp.ty) / vp.scale];
      const after = [(px - next.tx) / next.scale, (py - next.ty) / next.scale];
      expect(after[0]).toBeCloseTo(before[0], 9);
      expect(after[1]).toBeCloseTo(before[1], 9);
    },
  );
});

describe("pan and drags", () => {
  test("a pan moves the viewport from its value at the press", () => {
    expect(panBy({ tx: 5, ty: 6, scale: 2 }, -30, 12)).toEqual({
      tx: -25,
      ty: 18,
      scale: 2,
    });
  });

  test.each([
    [3, 0, false],
    [3, 4, false],
    [6, 0, true],
    [4, 4, true],
  ])("a right drag of (%i, %i) swallows the menu: %s", (dx, dy, swallowed) => {
    expect(movedPastClick(dx, dy)).toBe(swallowed);
  });

  test.each([
    [320, -100, 420],
    [320, 100, 220],
    [320, 500, 200],
    [320, -900, 560],
  ])("side panel %i dragged by %i is %i wide", (start, dx, width) => {
    expect(sideWidth(start, dx)).toBe(width);
  });
});
