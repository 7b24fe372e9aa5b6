import { expect, test } from "vitest";
import { TreeState } from "./treeState";

test("a project opens all its Blueprints the first time, and what it had open when it comes back", () => {
  const tree = new TreeState();
  expect(tree.enterProject("p1", ["A", "B", "C"])).toEqual(["A", "B", "C"]);
  tree.toggle("B", "p1");
  tree.expand(["X"]);
  expect(tree.enterProject("p2", ["D"])).toEqual(["D"]);
  // C was deleted meanwhile; X was opened without being remembered.
  expect(tree.enterProject("p1", ["A", "B", "X"])).toEqual(["A"]);
  expect([...tree.snapshot().expanded]).toEqual(["A"]);
});

test("collapsing all empties the set and the project's memory", () => {
  const tree = new TreeState();
  tree.enterProject("p1", ["A", "B"]);
  tree.collapseAll("p1");
  expect(tree.snapshot().expanded.size).toBe(0);
  expect(tree.enterProject("p1", ["A", "B"])).toEqual([]);
});
