import { describe, expect, it } from "vitest";
import type { RecentFunction } from "../store";
import type { Blueprint, BpFunction } from "../types/catalog";
import { recentRows } from "./recentActivity";

const entry = (fnId: string, bpId: string): RecentFunction => ({
  fnId,
  fnName: `old ${fnId}`,
  bpName: `old ${bpId}`,
  bpId,
  ts: 0,
});
const fn = (id: string, blueprintId: string, name = id) =>
  ({ id, blueprint_id: blueprintId, name }) as BpFunction;
const bp = (id: string, name: string) => ({ id, name }) as Blueprint;

describe("recentRows", () => {
  const entries = [entry("f1", "b1"), entry("f2", "b1"), entry("f3", "b2")];

  it("offers existing functions under their current names and Blueprint", () => {
    const { rows, gone } = recentRows(
      entries,
      { functions: [fn("f1", "b1", "Listed")], listed: new Set(["b1"]) },
      [fn("f1", "b3", "Renamed"), fn("f3", "b2")],
      [bp("b3", "BP_Moved")],
    );
    expect(rows.map((r) => [r.fn.name, r.blueprintName])).toEqual([
      ["Renamed", "BP_Moved"],
      ["f3", "old b2"],
    ]);
    expect(gone.map((e) => e.fnId)).toEqual(["f2"]);
  });

  it("a listed Blueprint without the function outweighs a stale store record", () => {
    const { rows, gone } = recentRows(
      entries,
      { functions: [], listed: new Set(["b1"]) },
      [fn("f2", "b1")],
      [],
    );
    expect(rows).toEqual([]);
    expect(gone.map((e) => e.fnId)).toEqual(["f1", "f2"]);
  });
});
