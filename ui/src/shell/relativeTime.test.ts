import { expect, test } from "vitest";
import { formatRelativeTime } from "./relativeTime";

const NOW = 1_700_000_000_000;
const MIN = 60_000;

test.each([
  [30_000, "just now"],
  [MIN, "1m ago"],
  [59 * MIN, "59m ago"],
  [60 * MIN, "1h ago"],
  [24 * 60 * MIN - 1, "23h ago"],
  [24 * 60 * MIN, "1d ago"],
  [10 * 24 * 60 * MIN, "10d ago"],
  [-5 * MIN, "just now"],
])("%d ms ago reads %s", (age, text) => {
  expect(formatRelativeTime(NOW - age, NOW)).toBe(text);
});
