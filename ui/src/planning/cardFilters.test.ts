import { describe, expect, test } from "vitest";
import type { Card } from "../types/planning";
import {
  groupCards,
  kindCounts,
  nextStatus,
  visibleCards,
} from "./cardFilters";

function card(
  id: string,
  kind: Card["kind"],
  status: Card["status"],
  title: string,
): Card {
  return {
    id,
    project_id: "p",
    kind,
    status,
    title,
    body: null,
    blueprint_id: null,
    function_id: null,
    created_by: "user",
    order_index: 0,
    created_at: 0,
    updated_at: 0,
  };
}

const cards = [
  card("a", "bug", "open", "Crash on Jump"),
  card("b", "feature", "in_progress", "Double jump"),
  card("c", "note", "done", "Tidy inputs"),
  card("d", "bug", "done", "Ammo counter"),
  card("e", "design", "open", "Progress bar"),
];
const ids = (list: Card[]) => list.map((c) => c.id).join("");

describe("board's visible cards", () => {
  test.each([
    ["all", "all", undefined, "abcde"],
    ["bug", "all", undefined, "ad"],
    ["bug", "done", undefined, "d"],
    ["all", "open", "", "ae"],
    ["all", "all", "JUMP", "ab"],
    // The find text also matches stored kind and status values.
    ["all", "all", "progress", "be"],
    ["all", "all", "in_progress", "b"],
    ["all", "all", "bug", "ad"],
    // Not trimmed: a trailing blank must match too.
    ["all", "all", "jump ", ""],
    ["feature", "done", "jump", ""],
  ] as const)("kind %s, status %s, find %s", (kind, status, q, want) => {
    expect(ids(visibleCards(cards, kind, status, q))).toBe(want);
  });
});

test("tab counts ignore the status filter and the find text", () => {
  expect(kindCounts(cards)).toEqual({
    all: 5,
    bug: 2,
    feature: 1,
    note: 1,
    design: 1,
  });
  expect(kindCounts([])).toEqual({
    all: 0,
    bug: 0,
    feature: 0,
    note: 0,
    design: 0,
  });
});

describe("sidebar group cards", () => {
  test.each([
    ["all", false, "", "abcde"],
    ["bug", false, "", "ad"],
    ["bug", true, "", "a"],
    ["note", true, "", ""],
    ["all", false, "   ", "abcde"],
    ["all", false, "  JUMP ", "ab"],
    // The sidebar searches titles only.
    ["all", false, "progress", "e"],
  ] as const)(
    "group %s, hide done %s, search %j",
    (group, hideDone, search, want) => {
      expect(ids(groupCards(cards, group, hideDone, search))).toBe(want);
    },
  );
});

test.each([
  ["open", "in_progress"],
  ["in_progress", "done"],
  ["done", "open"],
  ["archived", "open"],
])("status after %s is %s", (from, to) => {
  expect(nextStatus(from)).toBe(to);
});
