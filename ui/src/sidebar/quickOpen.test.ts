import { describe, expect, test } from "vitest";
import type { Blueprint, BpFunction } from "../types/catalog";
import { matchEntries, moveHighlight, quickOpenEntries } from "./quickOpen";

const bp = (id: string, archived = false) =>
  ({ id, name: id, archived, completed: false }) as Blueprint;
const fn = (id: string, blueprintId: string, extra: Partial<BpFunction> = {}) =>
  ({
    id,
    name: id,
    blueprint_id: blueprintId,
    archived: false,
    completed: false,
    ...extra,
  }) as BpFunction;

describe("quick-open entries", () => {
  test("Blueprints first, then loaded functions with their Blueprint; archived left out, completed kept", () => {
    const entries = quickOpenEntries(
      [bp("BP_Door"), bp("BP_Old", true)],
      [
        fn("Open", "BP_Door", { completed: true }),
        fn("Gone", "BP_Door", { archived: true }),
        fn("Orphan", "BP_Elsewhere"),
      ],
    );
    expect(entries).toEqual([
      { kind: "blueprint", id: "BP_Door", name: "BP_Door" },
      {
        kind: "function",
        id: "Open",
        name: "Open",
        blueprintName: "BP_Door",
        blueprintId: "BP_Door",
      },
      {
        kind: "function",
        id: "Orphan",
        name: "Orphan",
        blueprintName: "",
        blueprintId: "BP_Elsewhere",
      },
    ]);
  });

  const many = quickOpenEntries(
    Array.from({ length: 30 }, (_, i) => bp(`BP_${i}`)),
    [fn("Open Door", "BP_1")],
  );
  test.each([
    { query: "", count: 20, first: "BP_0" },
    { query: "   ", count: 20, first: "BP_0" },
    { query: "bp_2", count: 11, first: "BP_2" },
    // The query counts as typed: a trailing blank is part of it.
    { query: "open ", count: 1, first: "Open Door" },
    { query: "door ", count: 0, first: undefined },
  ])("$query matches $count", ({ query, count, first }) => {
    const matches = matchEntries(many, query);
    expect(matches.length).toBe(count);
    expect(matches[0]?.name).toBe(first);
  });
});

describe("moveHighlight", () => {
  test.each([
    { index: 0, key: "ArrowUp", count: 3, next: 0 },
    { index: 0, key: "ArrowDown", count: 3, next: 1 },
    { index: 2, key: "ArrowDown", count: 3, next: 2 },
    { index: 2, key: "ArrowUp", count: 3, next: 1 },
    { index: 0, key: "ArrowDown", count: 0, next: 0 },
  ] as const)(
    "$key from $index of $count gives $next",
    ({ index, key, count, next }) => {
      expect(moveHighlight(index, key, count)).toBe(next);
    },
  );
});
