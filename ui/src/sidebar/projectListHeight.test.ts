import { expect, test } from "vitest";
import { clampHeight, parseProjectListHeight } from "./projectListHeight";

test.each([
  { stored: null, height: 128 },
  { stored: "", height: 128 },
  { stored: "tall", height: 128 },
  { stored: "200", height: 200 },
  { stored: "200px", height: 200 },
  { stored: "10", height: 64 },
  { stored: "9000", height: 400 },
])("stored $stored gives $height", ({ stored, height }) => {
  expect(parseProjectListHeight(stored)).toBe(height);
});

test("a drag of 500 pixels down from 128 stops at 400", () => {
  expect(clampHeight(128 + 500)).toBe(400);
});
