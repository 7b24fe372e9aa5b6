import { describe, expect, test } from "vitest";
import { MIN_ZOOM, fitPlan, type Overlays } from "./fitPlan";

// The minimap (200 × 150 at 15 px from the corner) and three zoom buttons, with clearance.
const OVERLAYS: Overlays = {
  minimap: { width: 223, height: 173 },
  controls: { width: 49, height: 111 },
};
const MARGIN = { width: 20, height: 20 };

const screenBox = (
  b: { x: number; y: number; width: number; height: number },
  v: { x: number; y: number; zoom: number },
) => ({
  left: b.x * v.zoom + v.x,
  top: b.y * v.zoom + v.y,
  right: (b.x + b.width) * v.zoom + v.x,
  bottom: (b.y + b.height) * v.zoom + v.y,
});

describe("fitting a whole graph", () => {
  test.each([
    [
      "a very large graph",
      { x: -500, y: 0, width: 13000, height: 28000 },
      736,
      514,
    ],
    ["a wide row of cards", { x: 0, y: 0, width: 9000, height: 300 }, 736, 514],
    [
      "a tall column of cards",
      { x: 0, y: 0, width: 300, height: 9000 },
      1152,
      706,
    ],
    ["one card", { x: 80, y: 120, width: 200, height: 90 }, 736, 514],
  ])("%s lies inside the pane and off both overlays", (_, bounds, w, h) => {
    const { viewport, floor } = fitPlan(
      bounds,
      { width: w, height: h },
      OVERLAYS,
      MARGIN,
      2,
    );
    expect(viewport.zoom).toBeGreaterThanOrEqual(floor);
    expect(floor).toBeLessThanOrEqual(MIN_ZOOM);
    const box = screenBox(bounds, viewport);
    expect(box.left).toBeGreaterThanOrEqual(MARGIN.width - 0.5);
    expect(box.top).toBeGreaterThanOrEqual(MARGIN.height - 0.5);
    expect(box.right).toBeLessThanOrEqual(w - MARGIN.width + 0.5);
    expect(box.bottom).toBeLessThanOrEqual(h - MARGIN.height + 0.5);
    const under = (o: { width: number; height: number }, right: boolean) =>
      box.bottom > h - o.height &&
      (right ? box.right > w - o.width : box.left < o.width);
    expect(under(OVERLAYS.minimap, true)).toBe(false);
    expect(under(OVERLAYS.controls, false)).toBe(false);
  });

  test("the zoom floor goes below the library's only when the graph needs it", () => {
    const pane = { width: 736, height: 514 };
    const large = fitPlan(
      { x: 0, y: 0, width: 13000, height: 28000 },
      pane,
      OVERLAYS,
      MARGIN,
      2,
    );
    expect(large.floor).toBeLessThan(MIN_ZOOM);
    expect(large.viewport.zoom).toBe(large.floor);
    const small = fitPlan(
      { x: 0, y: 0, width: 2000, height: 1000 },
      pane,
      OVERLAYS,
      MARGIN,
      2,
    );
    expect(small.floor).toBe(MIN_ZOOM);
  });

  test("a small graph is not zoomed past the library's ceiling", () => {
    const plan = fitPlan(
      { x: 0, y: 0, width: 40, height: 20 },
      { width: 736, height: 514 },
      OVERLAYS,
      MARGIN,
      2,
    );
    expect(plan.viewport.zoom).toBe(2);
  });
});
