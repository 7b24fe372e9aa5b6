import { expect, test } from "vitest";
import { gridLayout, gridWidth, rowWindow, tileBox } from "./gridLayout";

test.each([
  // width, columns: 280 px columns with 12 px gaps inside 16 px padding.
  [0, 1],
  [200, 1],
  [2 * 16 + 280, 1],
  [2 * 16 + 2 * 280 + 12 - 1, 1],
  [2 * 16 + 2 * 280 + 12, 2],
  [1280, 4],
])("width %i holds %i columns", (width, columns) => {
  expect(gridLayout(width, 200).columns).toBe(columns);
});

test.each([0, 200, 2 * 16 + 279])(
  "width %i keeps one 280 px column, wider than the box it scrolls in",
  (width) => {
    const layout = gridLayout(width, 200);
    expect(layout.columnWidth).toBe(280);
    expect(gridWidth(layout)).toBe(2 * 16 + 280);
  },
);

test("tiles fill rows left to right and keep their gap", () => {
  const layout = gridLayout(2 * 16 + 3 * 300 + 2 * 12, 200);
  expect(layout.columnWidth).toBe(300);
  expect(tileBox(0, layout, 200)).toEqual({
    left: 16,
    top: 16,
    right: 316,
    bottom: 216,
  });
  expect(tileBox(4, layout, 200)).toEqual({
    left: 328,
    top: 228,
    right: 628,
    bottom: 428,
  });
});

test.each([
  // scrollTop, view height, items: first and last row drawn (end exclusive).
  [0, 500, 3000, 0, 5],
  [212 * 100, 500, 3000, 97, 105],
  [212 * 999, 500, 3000, 996, 1000],
  [0, 500, 0, 0, 0],
])(
  "scroll %i, view %i, %i items draw rows %i to %i",
  (top, height, count, first, last) => {
    const layout = gridLayout(2 * 16 + 3 * 300 + 2 * 12, 200);
    const w = rowWindow(top, height, layout, count);
    expect([w.first, w.last]).toEqual([first, last]);
  },
);
