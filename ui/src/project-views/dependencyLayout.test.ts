import { describe, expect, test } from "vitest";
import type { BlueprintDependency } from "../types/catalog";
import {
  connectedSet,
  connectionCounts,
  dependsOn,
  edgePath,
  layoutDependencyGraph,
  shortName,
  tooltipLines,
  usedBy,
} from "./dependencyLayout";

const bp = (id: string, name = id) => ({ id, name });
const dep = (
  from_bp_id: string,
  to_bp_name: string,
  fn_name: string,
): BlueprintDependency => ({
  from_bp_id,
  to_bp_name,
  fn_name,
});

// A calls two functions of B and casts to C; B calls C.
const ABC = [bp("c", "C"), bp("b", "B"), bp("a", "A")];
const ABC_DEPS = [
  dep("a", "B", "Jump"),
  dep("a", "B", "Run"),
  dep("a", "C", "Cast To C"),
  dep("b", "C", "Open"),
];

describe("dependency layout", () => {
  const { nodes, edges } = layoutDependencyGraph(ABC, ABC_DEPS);

  test("callers with more callees come first, on a grid of ceil(sqrt(n × 0.65)) columns", () => {
    expect(nodes.map((n) => [n.name, n.x, n.y, n.outCount, n.inCount])).toEqual(
      [
        ["A", 10, 10, 2, 0],
        ["B", 210, 10, 1, 1],
        ["C", 10, 62, 0, 2],
      ],
    );
  });

  test("one edge per caller and callee name, counting its entries, in first-seen order", () => {
    expect(edges).toEqual([
      { from: "a", to: "b", count: 2 },
      { from: "a", to: "c", count: 1 },
      { from: "b", to: "c", count: 1 },
    ]);
  });

  test.each([
    [1, 1],
    [10, 3],
    [100, 9],
    [0, 1],
  ])("%i Blueprints lay out in %i columns", (n, columns) => {
    const many = Array.from({ length: n }, (_, i) => bp(`id${i}`));
    const { nodes } = layoutDependencyGraph(many, []);
    const xs = new Set(nodes.map((node) => node.x));
    expect(xs.size).toBe(Math.min(n, columns));
  });

  test("equal callee counts keep the store order", () => {
    const { nodes } = layoutDependencyGraph(
      [bp("x"), bp("y"), bp("z")],
      [dep("z", "x", "F"), dep("y", "x", "G")],
    );
    expect(nodes.map((n) => n.id)).toEqual(["y", "z", "x"]);
  });

  test("a callee that is not drawn gives no edge, but the caller still counts it", () => {
    const { nodes, edges } = layoutDependencyGraph(
      [bp("a", "A")],
      [dep("a", "Archived", "Fire"), dep("a", "Nobody", "X")],
    );
    expect(edges).toEqual([]);
    expect(nodes[0].outCount).toBe(2);
  });

  test("a caller missing from the Blueprints counts as one empty-named caller", () => {
    const { nodes } = layoutDependencyGraph(
      [bp("b", "B")],
      [dep("gone1", "B", "F"), dep("gone2", "B", "G")],
    );
    expect(nodes[0].inCount).toBe(1);
  });

  test("names with doubled underscores or odd characters are names like any other", () => {
    const { edges } = layoutDependencyGraph(
      [bp("a", "BP__Weird"), bp("b", 'B"<x>__')],
      [dep("a", 'B"<x>__', "F"), dep("b", "BP__Weird", "G")],
    );
    expect(edges.map((e) => `${e.from}>${e.to}`)).toEqual(["a>b", "b>a"]);
  });
});

describe("drawing helpers", () => {
  test.each([
    ["A".repeat(17), "A".repeat(17)],
    ["A".repeat(18), `${"A".repeat(16)}…`],
    ["BP_Door", "BP_Door"],
  ])("shortName(%s)", (name, shown) => {
    expect(shortName(name)).toBe(shown);
  });

  test("an edge runs from the caller's right middle to the callee's left middle", () => {
    const from = { id: "a", name: "A", x: 10, y: 10, outCount: 1, inCount: 0 };
    const to = { id: "b", name: "B", x: 210, y: 62, outCount: 0, inCount: 1 };
    expect(edgePath(from, to)).toBe("M158,27 C184,27 184,79 210,79");
  });

  test("the connected set holds both ends of the focus's edges, nothing without edges", () => {
    const { edges } = layoutDependencyGraph(ABC, ABC_DEPS);
    expect([...connectedSet(edges, "b")].sort()).toEqual(["a", "b", "c"]);
    expect([...connectedSet(edges, "a")].sort()).toEqual(["a", "b", "c"]);
    expect(connectedSet(edges, "lonely").size).toBe(0);
    expect(connectedSet(edges, null).size).toBe(0);
  });

  test.each([
    [1, 0, ["X", "→ calls 1 blueprint"]],
    [2, 3, ["X", "→ calls 2 blueprints", "← used by 3 blueprints"]],
    [0, 1, ["X", "← used by 1 blueprint"]],
    [0, 0, ["X", "No connections"]],
  ])("tooltip for %i out and %i in", (outCount, inCount, lines) => {
    expect(
      tooltipLines({ id: "x", name: "X", x: 0, y: 0, outCount, inCount }),
    ).toEqual(lines);
  });
});

describe("connections of one Blueprint", () => {
  test("depends on: callees in entry order with their entries", () => {
    expect(
      dependsOn(ABC_DEPS, "a").map((g) => [
        g.name,
        g.entries.map((e) => e.fn_name),
      ]),
    ).toEqual([
      ["B", ["Jump", "Run"]],
      ["C", ["Cast To C"]],
    ]);
  });

  test("used by: callers by name, or by id when they are not drawn", () => {
    const names = new Map([["a", "A"]]);
    const groups = usedBy([...ABC_DEPS, dep("gone", "C", "Peek")], "C", names);
    expect(groups.map((g) => g.name)).toEqual(["A", "b", "gone"]);
  });

  test("the sidebar counts distinct callee names out and distinct caller ids in", () => {
    const counts = connectionCounts([...ABC_DEPS, dep("a", "B", "Walk")]);
    expect([counts.outOf("a"), counts.outOf("b"), counts.outOf("c")]).toEqual([
      2, 1, 0,
    ]);
    expect([counts.inOf("A"), counts.inOf("B"), counts.inOf("C")]).toEqual([
      0, 1, 2,
    ]);
  });
});
