// The Ctrl+O palette's entries, matching and keyboard moves.
import type { Blueprint, BpFunction } from "../types/catalog";

export type QuickOpenEntry =
  | { kind: "blueprint"; id: string; name: string }
  | {
      kind: "function";
      id: string;
      name: string;
      blueprintName: string;
      blueprintId: string;
    };

const EMPTY_QUERY_LIMIT = 20;

/** Blueprints, then loaded functions, leaving out archived ones; completed ones stay. */
export function quickOpenEntries(
  blueprints: readonly Blueprint[],
  functions: readonly BpFunction[],
): QuickOpenEntry[] {
  const names = new Map(blueprints.map((bp) => [bp.id, bp.name]));
  const entries: QuickOpenEntry[] = [];
  for (const bp of blueprints)
    if (!bp.archived)
      entries.push({ kind: "blueprint", id: bp.id, name: bp.name });
  for (const fn of functions)
    if (!fn.archived)
      entries.push({
        kind: "function",
        id: fn.id,
        name: fn.name,
        blueprintName: names.get(fn.blueprint_id) ?? "",
        blueprintId: fn.blueprint_id,
      });
  return entries;
}

/** The first 20 entries for a blank query, else those whose name holds the query as typed. */
export function matchEntries(
  entries: readonly QuickOpenEntry[],
  query: string,
): QuickOpenEntry[] {
  if (query.trim() === "") return entries.slice(0, EMPTY_QUERY_LIMIT);
  const needle = query.toLowerCase();
  return entries.filter((e) => e.name.toLowerCase().includes(needle));
}

/** The highlighted index after Arrow Down or Arrow Up, kept on the list. */
export function moveHighlight(
  index: number,
  key: "ArrowDown" | "ArrowUp",
  count: number,
): number {
  if (count === 0) return 0;
  return key === "ArrowDown"
    ? Math.min(index + 1, count - 1)
    : Math.max(index - 1, 0);
}
