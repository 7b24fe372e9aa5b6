import { expect, test } from "vitest";
import {
  clampDetailWidth,
  parseDetailWidth,
  parseExpandedGroups,
  shownDetailWidth,
} from "./planningStorage";

test.each([
  [null, 340],
  ["420", 420],
  // A stored width is not clamped on reading.
  ["900", 900],
  ["120", 120],
  ["abc", 340],
  ["", 340],
  ["NaN", 340],
  ["0", 340],
  ["-50", 340],
  ["{}", 340],
])("stored pane width %j gives %i", (text, want) => {
  expect(parseDetailWidth(text)).toBe(want);
});

test.each([
  [null, ["all"]],
  ["[]", []],
  ['["bug","note"]', ["bug", "note"]],
  ['["design","all","bug"]', ["all", "bug", "design"]],
  ["5", ["all"]],
  ["{}", ["all"]],
  ['"all"', ["all"]],
  ["null", ["all"]],
  ["[not json", ["all"]],
  ['["bug", 7, {"x":1}, "nope"]', ["bug"]],
])("stored groups %s give %j", (text, want) => {
  expect([...parseExpandedGroups(text)].sort()).toEqual([...want].sort());
});

// A board 1,500 px wide holds a pane up to 1,500 - 280 - 2 × 16 = 1,188 px beside its cards.
test.each([
  ["a stored 900 on a wide board", 900, 1500, 900],
  ["a stored 900 on a narrow board", 900, 1000, 688],
  ["a board too narrow for both", 900, 400, 280],
  ["a board not measured yet", 900, 0, 900],
])("%s shows the pane %i wide", (_, width, board, shown) => {
  expect(shownDetailWidth(width, board)).toBe(shown);
});

test.each([
  [420, 1500, 420],
  [601, 1500, 600],
  [2000, 1500, 600],
  [600, 800, 488],
  [2000, 400, 280],
  [100, 1500, 280],
])("a drag to %i on a board %i wide keeps %i", (width, board, kept) => {
  expect(clampDetailWidth(width, board)).toBe(kept);
});
