import { describe, expect, test } from "vitest";
import {
  cellText,
  columnTypeColor,
  countStoredWidgets,
  countWidgets,
  matchingRows,
  matchingWidgets,
  MAX_WIDGET_DEPTH,
  parseWidgetTree,
  readDataTable,
  readWidgetTree,
  type WidgetNode,
} from "./shapes";

const canvas = [
  {
    type: "CanvasPanel",
    name: "Root",
    is_variable: false,
    children: [
      {
        type: "VerticalBox",
        name: "Column",
        children: [
          { type: "TextBlock", name: "Title", is_variable: true },
          { type: "TextBlock", name: "Subtitle", visibility: "Collapsed" },
        ],
      },
    ],
  },
];

function nested(depth: number): unknown[] {
  let tree: unknown[] = [];
  for (let i = 0; i < depth; i++)
    tree = [{ type: "Border", name: `B${i}`, children: tree }];
  return tree;
}

function depthOf(roots: WidgetNode[]): number {
  let depth = 0;
  for (let level = roots; level.length > 0; level = level[0].children) depth++;
  return depth;
}

describe("widget tree text", () => {
  test.each([
    ["not JSON", "{oops"],
    ["empty text", ""],
    ["null", null],
    ["an object, not a list", '{"type":"Button","name":"Go"}'],
    ["a bare number", "5"],
  ])("%s gives no tree", (_, text) => {
    expect(parseWidgetTree(text)).toBeNull();
  });

  test("an empty list is a tree without widgets", () => {
    expect(parseWidgetTree("[]")).toEqual({ roots: [], total: 0 });
  });

  test("a canvas holding a box with two texts counts four widgets", () => {
    const { roots: tree, total } = parseWidgetTree(JSON.stringify(canvas))!;
    expect(countWidgets(tree)).toBe(4);
    expect(total).toBe(4);
    expect(tree[0].children[0].children[1].visibility).toBe("Collapsed");
    expect(tree[0].children[0].children[0].is_variable).toBe(true);
  });
});

describe("widget nodes of broken shapes", () => {
  test.each([
    [
      "entries that are not objects are left out",
      [1, "x", null, [], { type: "Image", name: "Icon" }],
      ["Image:Icon"],
    ],
    [
      "a node without children is a leaf",
      [{ type: "Button", name: "Go" }],
      ["Button:Go"],
    ],
    [
      "children that are not a list count as none",
      [{ type: "Button", name: "Go", children: "lots" }],
      ["Button:Go"],
    ],
    ["numbers and flags become text", [{ type: 7, name: true }], ["7:true"]],
    [
      "objects where texts belong become empty",
      [{ type: { x: 1 }, name: null }],
      [":"],
    ],
  ])("%s", (_, raw, expected) => {
    const tree = readWidgetTree(raw)!;
    const seen: string[] = [];
    for (const node of tree) seen.push(`${node.type}:${node.name}`);
    expect(seen).toEqual(expected);
    expect(tree.every((n) => n.children.length === 0)).toBe(true);
  });

  test("is_variable counts only when it is true itself, visibility only when it is text", () => {
    const [a, b] = readWidgetTree([
      { type: "T", name: "a", is_variable: "true", visibility: 3 },
      { type: "T", name: "b", is_variable: 1, visibility: { v: 1 } },
    ])!;
    expect([a.is_variable, b.is_variable]).toEqual([false, false]);
    expect([a.visibility, b.visibility]).toEqual(["3", undefined]);
  });

  test.each([
    [300, 300],
    [MAX_WIDGET_DEPTH + 500, MAX_WIDGET_DEPTH],
  ])(
    "nesting %i deep reads %i levels without running out of stack",
    (deep, kept) => {
      const tree = readWidgetTree(nested(deep))!;
      expect(depthOf(tree)).toBe(kept);
      expect(countWidgets(tree)).toBe(kept);
      // The header still counts what was stored below the drawing depth.
      expect(countStoredWidgets(nested(deep))).toBe(deep);
      expect(matchingWidgets(tree, "b0")).toHaveLength(deep === kept ? 1 : 0);
    },
  );
});

describe("widget search", () => {
  const tree = readWidgetTree(canvas)!;
  test.each([
    ["TEXT", ["Title", "Subtitle"]],
    ["title", ["Title", "Subtitle"]],
    ["box", ["Column"]],
    ["panel", ["Root"]],
    ["zzz", []],
  ])("%s finds %j in pre-order", (query, names) => {
    expect(matchingWidgets(tree, query).map((w) => w.name)).toEqual(names);
  });
});

describe("data table answers", () => {
  test.each([
    ["a number", 5],
    ["null", null],
    ["a list", [{ columns: [] }]],
    ["columns that are not a list", { columns: "a,b", rows: [] }],
  ])("%s is no table", (_, answer) => {
    expect(readDataTable(answer)).toBeNull();
  });

  test("columns without a text name are left out; a missing type is empty", () => {
    const table = readDataTable({
      columns: [
        { name: "Health", type: "float" },
        { type: "int" },
        "Speed",
        { name: 3 },
      ],
      rows: [],
    })!;
    expect(table.columns).toEqual([
      { name: "Health", type: "float" },
      { name: "3", type: "" },
    ]);
  });

  test("cells of every shape become text or stay empty", () => {
    const table = readDataTable({
      columns: [
        { name: "A", type: "" },
        { name: "B", type: "" },
        { name: "C", type: "" },
        { name: "D", type: "" },
      ],
      rows: [
        {
          name: "R1",
          fields: { A: "x", B: 2.5, C: false, D: { nested: [1] } },
        },
        { name: "R2", fields: { A: null } },
        { name: "R3", fields: "not fields" },
        { name: "R4" },
        "junk",
        42,
      ],
    })!;
    expect(
      table.rows.map((r) => [r.name, Object.fromEntries(r.fields)]),
    ).toEqual([
      ["R1", { A: "x", B: "2.5", C: "false", D: '{"nested":[1]}' }],
      ["R2", {}],
      ["R3", {}],
      ["R4", {}],
    ]);
  });

  test("rows of different lengths fill their columns in order and drop the surplus", () => {
    const table = readDataTable({
      columns: [
        { name: "A", type: "" },
        { name: "B", type: "" },
      ],
      rows: [
        { name: "short", fields: ["1"] },
        { name: "long", fields: ["1", "2", "3", "4"] },
        ["bare", "list"],
      ],
    })!;
    expect(
      table.rows.map((r) => [r.name, Object.fromEntries(r.fields)]),
    ).toEqual([
      ["short", { A: "1" }],
      ["long", { A: "1", B: "2" }],
      ["", { A: "bare", B: "list" }],
    ]);
  });

  test("rows missing altogether give an empty table with its columns", () => {
    expect(readDataTable({ columns: [{ name: "A" }] })).toEqual({
      columns: [{ name: "A", type: "" }],
      rows: [],
    });
  });

  test("a row matches by its name or any cell, in any case", () => {
    const table = readDataTable({
      columns: [{ name: "Item", type: "FString" }],
      rows: [
        { name: "Sword", fields: { Item: "Steel" } },
        { name: "Shield", fields: { Item: "Oak" } },
      ],
    })!;
    const names = (q: string) => matchingRows(table.rows, q).map((r) => r.name);
    expect(names("SWORD")).toEqual(["Sword"]);
    expect(names("oak")).toEqual(["Shield"]);
    expect(names("s")).toEqual(["Sword", "Shield"]);
    expect(names("")).toEqual(["Sword", "Shield"]);
  });

  test("cellText leaves null and undefined empty", () => {
    expect([cellText(null), cellText(undefined), cellText(0)]).toEqual([
      undefined,
      undefined,
      "0",
    ]);
  });
});

describe("column type colours", () => {
  test.each([
    ["FloatingPoint", "#1abc9c"],
    ["FString", "#e91e8c"],
    ["bool", "#e05252"],
    ["double", "#2ecc71"],
    ["FName", "#f39c12"],
    ["TSoftObjectPtr", "#3498db"],
    ["FVector", "var(--color-fg3)"],
  ])("%s takes %s", (type, color) => {
    expect(columnTypeColor(type)).toBe(color);
  });
});
