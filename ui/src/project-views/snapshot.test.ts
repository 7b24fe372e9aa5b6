import { describe, expect, test } from "vitest";
import type { Blueprint, BpFunction } from "../types/catalog";
import {
  blueprintEntries,
  designEntry,
  entryShown,
  pendingFunctions,
  percent,
  summary,
  type StatusFilter,
} from "./snapshot";
import type { DesignStep } from "../types/planning";

const bp = (id: string, archived = false) =>
  ({ id, name: id, archived }) as Blueprint;
const fn = (
  name: string,
  blueprintId: string,
  extra: Partial<BpFunction> = {},
) =>
  ({
    id: `${blueprintId}.${name}`,
    name,
    blueprint_id: blueprintId,
    archived: false,
    completed: false,
    ...extra,
  }) as BpFunction;

describe("progress rounding", () => {
  test.each([
    [3, 4, 75],
    [0, 0, 0],
    [0, 5, 0],
    [2, 3, 67],
    [1, 3, 33],
    [1, 8, 13],
    [1, 200, 1],
    [1, 201, 0],
    [7, 40, 18],
    [5, 5, 100],
  ])("%i of %i is %i%", (value, total, expected) => {
    expect(percent(value, total)).toBe(expected);
  });
});

describe("Blueprint entries", () => {
  const entries = blueprintEntries(
    [bp("BP_Door"), bp("BP_Old", true), bp("BP_Unloaded")],
    [
      fn("Open", "BP_Door", { completed: true }),
      fn("Close", "BP_Door"),
      fn("Gone", "BP_Door", { archived: true, completed: true }),
      fn("Lock", "BP_Door"),
      fn("Ghost", "BP_Old"),
    ],
  );

  test("archived Blueprints and functions never count; unloaded ones count nothing", () => {
    expect(entries).toEqual([
      {
        id: "BP_Door",
        name: "BP_Door",
        totalFns: 3,
        withBgl: 1,
        emptyFns: ["Close", "Lock"],
        completedFns: ["Open"],
      },
      {
        id: "BP_Unloaded",
        name: "BP_Unloaded",
        totalFns: 0,
        withBgl: 0,
        emptyFns: [],
        completedFns: [],
      },
    ]);
    expect(summary(entries)).toEqual({ done: 1, total: 3, pending: 2 });
  });

  test("pending functions of every entry, in entry order", () => {
    const more = blueprintEntries(
      [bp("A"), bp("B")],
      [fn("x", "B"), fn("y", "A"), fn("z", "B")],
    );
    expect(pendingFunctions(more).map((p) => `${p.blueprint}›${p.fn}`)).toEqual(
      ["A›y", "B›x", "B›z"],
    );
  });
});

describe("entry filters", () => {
  const [allDone, mixed, empty] = blueprintEntries(
    [bp("BP_Finished"), bp("BP_Mixed"), bp("BP_Empty")],
    [
      fn("Done", "BP_Finished", { completed: true }),
      fn("Ready", "BP_Mixed", { completed: true }),
      fn("SpawnWave", "BP_Mixed"),
    ],
  );
  test.each<[string, StatusFilter, boolean[]]>([
    ["", "all", [true, true, true]],
    ["", "complete", [true, false, false]],
    ["", "pending", [false, true, false]],
    ["  MIXED ", "all", [false, true, false]],
    ["spawnwave", "all", [false, true, false]],
    ["ready", "pending", [false, true, false]],
    ["done", "pending", [false, false, false]],
  ])("search %j with %s", (search, status, shown) => {
    expect(
      [allDone, mixed, empty].map((e) => entryShown(e, search, status)),
    ).toEqual(shown);
  });
});

describe("design entries", () => {
  const step = (completed: boolean) => ({ completed }) as DesignStep;
  test.each([
    [[true, true, false, false, false], 2, 5],
    [[], 0, 0],
  ])("steps %j: %i of %i", (flags, done, total) => {
    expect(designEntry({ id: "d", title: "T" }, flags.map(step))).toMatchObject(
      { done, total },
    );
  });
  test("a design answer without steps counts none", () => {
    expect(designEntry({ id: "d", title: "T" }, undefined)).toMatchObject({
      done: 0,
      total: 0,
    });
  });
});
