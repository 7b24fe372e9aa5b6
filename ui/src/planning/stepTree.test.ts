import { expect, test } from "vitest";
import type { DesignStep } from "../types/planning";
import { childrenByParent, percent, stepProgress } from "./stepTree";

const step = (
  id: string,
  parent: string | null,
  completed = false,
): DesignStep => ({
  id,
  design_id: "d",
  parent_id: parent,
  title: id,
  pseudocode: null,
  instructions: null,
  blueprint_id: null,
  function_id: null,
  completed,
  order_index: 1,
});

// The flat list interleaves parents, as get_design_full answers it.
const steps = [
  step("top1", null),
  step("sub1", "top1", true),
  step("top2", ""),
  step("sub2", "top1"),
  step("subsub", "sub1", true),
  step("orphan", "missing"),
];

test("the tree keeps list order per parent; empty and null parents are top level", () => {
  const tree = childrenByParent(steps);
  const ids = (parent: string) => (tree.get(parent) ?? []).map((s) => s.id);
  expect(ids("")).toEqual(["top1", "top2"]);
  expect(ids("top1")).toEqual(["sub1", "sub2"]);
  expect(ids("sub1")).toEqual(["subsub"]);
  expect(ids("top2")).toEqual([]);
});

test("progress counts every step, sub-steps included", () => {
  expect(stepProgress(steps)).toEqual({ done: 2, total: 6, percent: 33 });
  expect(stepProgress([])).toEqual({ done: 0, total: 0, percent: 0 });
});

test.each([
  [3, 8, 38],
  [1, 8, 13],
  [1, 3, 33],
  [2, 3, 67],
  [8, 8, 100],
  [0, 0, 0],
  [1, 200, 1],
])("%i of %i is %i percent", (done, total, want) => {
  expect(percent(done, total)).toBe(want);
});
