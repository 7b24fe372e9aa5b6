import { describe, expect, test } from "vitest";
import {
  DROP_AT_START,
  dropTarget,
  moveAfter,
  placeholderIndex,
  readingOrder,
  type TileRect,
} from "./dragOrder";

const tile = (id: string, left: number, top: number): TileRect => ({
  id,
  left,
  top,
  right: left + 100,
  bottom: top + 50,
});

// Two rows of three tiles, 10 px apart; row one slightly ragged.
const grid = readingOrder([
  tile("f", 220, 60),
  tile("b", 110, 5),
  tile("a", 0, 0),
  tile("d", 0, 60),
  tile("c", 220, 12),
  tile("e", 110, 60),
]);

test("reading order sorts by top, and by left within 20 px", () => {
  expect(grid.map((t) => t.id).join("")).toBe("abcdef");
});

describe("drop target", () => {
  test.each([
    ["left half of the first tile", 10, 20, DROP_AT_START],
    ["right half of the first tile", 80, 20, "a"],
    ["between a and b, left of their midpoint", 104, 20, "a"],
    ["right of the a-b midpoint", 106, 20, "b"],
    ["past the row's last tile", 400, 20, "c"],
    ["left half of a later row's first tile", 10, 90, "c"],
    ["gap nearer the upper row", 250, 53, "c"],
    ["gap midpoint belongs to the lower row", 250, 55, "f"],
    ["gap nearer the lower row", 250, 59, "f"],
    ["below every row", 150, 900, "e"],
    ["above everything, left half", 10, -50, DROP_AT_START],
    ["above everything, past a", 150, -50, "b"],
  ])("%s", (_, x, y, want) => {
    expect(dropTarget(grid, x, y)).toBe(want);
  });

  test("with no other tile the front is the target", () => {
    expect(dropTarget([], 10, 10)).toBe(DROP_AT_START);
  });
});

describe("moving a card in the whole list", () => {
  test.each([
    [["a", "b", "c", "d"], "c", DROP_AT_START, ["c", "a", "b", "d"]],
    [["a", "b", "c", "d"], "a", "c", ["b", "c", "a", "d"]],
    [["a", "b", "c", "d"], "d", "a", ["a", "d", "b", "c"]],
    [["a", "b", "c", "d"], "b", "d", ["a", "c", "d", "b"]],
    // Hidden cards ("x") keep their order among themselves.
    [["x", "a", "y", "b"], "b", DROP_AT_START, ["b", "x", "a", "y"]],
    [["a", "b"], "a", "gone", null],
  ])("%j: %s after %s", (ids, dragged, target, want) => {
    expect(moveAfter(ids, dragged, target)).toEqual(want);
  });
});

test.each([
  [DROP_AT_START, 0],
  ["a", 1],
  ["c", 3],
  ["hidden", 3],
])("placeholder for target %s sits at %i", (target, want) => {
  expect(placeholderIndex(["a", "b", "c"], target)).toBe(want);
});
