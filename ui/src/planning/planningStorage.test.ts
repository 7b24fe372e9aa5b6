import { expect, test } from "vitest";
import { parseDetailWidth, parseExpandedGroups } from "./planningStorage";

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
