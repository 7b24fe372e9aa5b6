import { describe, expect, test } from "vitest";
import type { Blueprint, BpFunction, BpGroup } from "../types/catalog";
import {
  blueprintsMatching,
  buildTree,
  moveTargets,
  type TreeInput,
  type TreeRow,
} from "./treeModel";

const bp = (name: string, extra: Partial<Blueprint> = {}): Blueprint => ({
  id: name,
  project_id: "p",
  name,
  bp_class: null,
  ue_path: null,
  archived: false,
  completed: false,
  group_id: null,
  notes: null,
  asset_type: null,
  function_count: 0,
  created_at: 0,
  updated_at: 0,
  ...extra,
});

const fn = (
  blueprintId: string,
  name: string,
  extra: Partial<BpFunction> = {},
): BpFunction => ({
  id: `${blueprintId}.${name}`,
  blueprint_id: blueprintId,
  name,
  is_event: false,
  archived: false,
  completed: false,
  notes: null,
  node_count: 0,
  created_at: 0,
  updated_at: 0,
  ...extra,
});

const group = (id: string, color: string | null = null): BpGroup => ({
  id,
  project_id: "p",
  name: id,
  prefix_rule: null,
  color,
  order_index: 0,
  created_at: 0,
});

/** A row as short text: "G Doors 2", "B BP_Gate 3", "  F Open", "  +". */
function show(row: TreeRow): string {
  switch (row.kind) {
    case "group":
      return `G ${row.group.name} ${row.count}${row.collapsed ? " folded" : ""}`;
    case "ungrouped":
      return "Ungrouped";
    case "blueprint":
      return `${row.indented ? "  " : ""}B ${row.blueprint.name}${
        row.count === null ? "" : ` ${row.count}`
      }`;
    case "function":
      return `${"  ".repeat(row.indent)}F ${row.fn.name}`;
    case "newFunction":
      return `${"  ".repeat(row.indent)}+`;
  }
}

const base: TreeInput = {
  blueprints: [
    bp("BP_Gate", { group_id: "Doors" }),
    bp("BP_Door", { group_id: "Doors" }),
    bp("BP_Lamp"),
    bp("BP_Old", { archived: true }),
    bp("BP_Done", { completed: true }),
    bp("DT_Loot", { asset_type: "DataTable" }),
  ],
  groups: [group("Doors"), group("Empty")],
  functions: [
    fn("BP_Gate", "OpenDoor"),
    fn("BP_Gate", "Tick"),
    fn("BP_Door", "Swing"),
    fn("BP_Door", "Knock", { completed: true }),
    fn("BP_Lamp", "Switch", { archived: true }),
    fn("BP_Done", "Finish"),
  ],
  expanded: new Set(["BP_Gate", "BP_Door", "BP_Lamp", "BP_Done", "DT_Loot"]),
  collapsedGroups: new Set(),
  filter: "",
  hideCompleted: false,
};

describe("buildTree", () => {
  const cases: { name: string; input: Partial<TreeInput>; rows: string[] }[] = [
    {
      name: "groups in order with their Blueprints, empty groups, then the ungrouped ones",
      input: {},
      rows: [
        "G Doors 2",
        "  B BP_Gate 2",
        "    F OpenDoor",
        "    F Tick",
        "    +",
        "  B BP_Door 2",
        "    F Swing",
        "    F Knock",
        "    +",
        "G Empty 0",
        "Ungrouped",
        // All of BP_Lamp's loaded functions are archived: the stored count shows.
        "B BP_Lamp 0",
        "  +",
        "B BP_Done 1",
        "  F Finish",
        "  +",
        // A data asset never expands and shows no count.
        "B DT_Loot",
      ],
    },
    {
      name: "a filter keeps only matches; a Blueprint matched by name shows all of its functions",
      input: { filter: "  DOOR " },
      rows: [
        "G Doors 2",
        "  B BP_Gate 2",
        "    F OpenDoor",
        "    +",
        "  B BP_Door 2",
        "    F Swing",
        "    F Knock",
        "    +",
        "Ungrouped",
      ],
    },
    {
      name: "hide completed hides completed Blueprints and functions, also from matches",
      input: { hideCompleted: true, filter: "o" },
      rows: [
        "G Doors 2",
        "  B BP_Gate 2",
        "    F OpenDoor",
        "    +",
        "  B BP_Door 2",
        "    F Swing",
        "    +",
        "Ungrouped",
        "B DT_Loot",
      ],
    },
    {
      name: "folded groups keep their count and hide their rows",
      input: { collapsedGroups: new Set(["Doors"]), expanded: new Set() },
      rows: [
        "G Doors 2 folded",
        "G Empty 0",
        "Ungrouped",
        "B BP_Lamp 0",
        "B BP_Done 1",
        "B DT_Loot",
      ],
    },
    {
      name: "without groups there is no Ungrouped heading",
      input: {
        groups: [],
        expanded: new Set(),
        blueprints: [bp("BP_A", { group_id: "gone" }), bp("BP_B")],
      },
      rows: ["B BP_A 0", "B BP_B 0"],
    },
  ];

  test.each(cases)("$name", ({ input, rows }) => {
    expect(buildTree({ ...base, ...input }).rows.map(show)).toEqual(rows);
  });

  test("empty means no Blueprint that is not archived, whatever the filter", () => {
    expect(buildTree({ ...base, filter: "zzz" }).empty).toBe(false);
    expect(
      buildTree({ ...base, blueprints: [bp("BP_Old", { archived: true })] })
        .empty,
    ).toBe(true);
  });

  test("visible Blueprints include those in folded groups", () => {
    const tree = buildTree({ ...base, collapsedGroups: new Set(["Doors"]) });
    expect(tree.visible.map((b) => b.name)).toEqual([
      "BP_Gate",
      "BP_Door",
      "BP_Lamp",
      "BP_Done",
      "DT_Loot",
    ]);
  });
});

describe("blueprintsMatching", () => {
  test.each([
    { filter: "", ids: [] },
    { filter: "   ", ids: [] },
    { filter: "door", ids: ["BP_Gate", "BP_Door"] },
    { filter: "SWITCH", ids: ["BP_Lamp"] },
    { filter: "old", ids: [] },
  ])("$filter opens $ids", ({ filter, ids }) => {
    expect(blueprintsMatching(filter, base.blueprints, base.functions)).toEqual(
      ids,
    );
  });
});

test("a function moves only to Blueprints whose functions the tree lists", () => {
  const blueprints = [
    ...base.blueprints,
    bp("S_Stats", { asset_type: "UserDefinedStruct" }),
    bp("BP_Blank", { asset_type: "" }),
  ];
  expect(moveTargets(blueprints).map((b) => b.name)).toEqual([
    "BP_Gate",
    "BP_Door",
    "BP_Lamp",
    "BP_Done",
    "BP_Blank",
  ]);
});
