import { expect, test } from "vitest";
import { parseSidebarWidth } from "./sidebarWidth";

test.each([
  [null, 240],
  ["300", 300],
  ["180", 180],
  ["480", 480],
  ["100", 240],
  ["500", 240],
  ["wide", 240],
  ["300.5", 240],
  ["", 240],
])("stored %s gives %d", (stored, width) => {
  expect(parseSidebarWidth(stored)).toBe(width);
});
