// The Project Snapshot's figures, worked out from the store's lists and the design steps.
import type { Blueprint, BpFunction } from "../types/catalog";
import type { DesignStep } from "../types/planning";

export interface BlueprintEntry {
  id: string;
  name: string;
  totalFns: number;
  /** How many functions are marked complete: the "implemented" figure. */
  withBgl: number;
  /** Names of the functions not marked complete, in store order. */
  emptyFns: string[];
  completedFns: string[];
}

export interface DesignEntry {
  id: string;
  title: string;
  total: number;
  done: number;
}

export interface Snapshot {
  blueprints: BlueprintEntry[];
  designs: DesignEntry[];
  generatedAt: number;
}

export type StatusFilter = "all" | "complete" | "pending";
export const STATUS_FILTERS: StatusFilter[] = ["all", "complete", "pending"];

/** value × 100 / total, to the nearest whole number with halves going up; 0 of nothing is 0. */
export function percent(value: number, total: number): number {
  if (total <= 0) return 0;
  return Math.floor((value * 100) / total + 0.5);
}

/** The functions of one Blueprint that count: loaded, its own and not archived, in store order. */
export function liveFunctionsOf(
  functions: readonly BpFunction[],
  blueprintId: string,
): BpFunction[] {
  return functions.filter((f) => f.blueprint_id === blueprintId && !f.archived);
}

export function blueprintEntries(
  blueprints: readonly Blueprint[],
  functions: readonly BpFunction[],
): BlueprintEntry[] {
  return blueprints
    .filter((bp) => !bp.archived)
    .map((bp) => {
      const fns = liveFunctionsOf(functions, bp.id);
      const completedFns = fns.filter((f) => f.completed).map((f) => f.name);
      return {
        id: bp.id,
        name: bp.name,
        totalFns: fns.length,
        withBgl: completedFns.length,
        emptyFns: fns.filter((f) => !f.completed).map((f) => f.name),
        completedFns,
      };
    });
}

export function designEntry(
  design: { id: string; title: string },
  steps: readonly DesignStep[] | undefined,
): DesignEntry {
  const all = steps ?? [];
  return {
    id: design.id,
    title: design.title,
    total: all.length,
    done: all.filter((s) => s.completed).length,
  };
}

export function summary(entries: readonly BlueprintEntry[]) {
  let done = 0;
  let total = 0;
  let pending = 0;
  for (const e of entries) {
    done += e.withBgl;
    total += e.totalFns;
    pending += e.emptyFns.length;
  }
  return { done, total, pending };
}

/** Whether an entry passes the search text and the status filter. */
export function entryShown(
  entry: BlueprintEntry,
  search: string,
  status: StatusFilter,
): boolean {
  const q = search.trim().toLowerCase();
  const found =
    q === "" ||
    entry.name.toLowerCase().includes(q) ||
    [...entry.completedFns, ...entry.emptyFns].some((n) =>
      n.toLowerCase().includes(q),
    );
  if (!found) return false;
  if (status === "complete")
    return entry.totalFns > 0 && entry.withBgl === entry.totalFns;
  if (status === "pending") return entry.emptyFns.length > 0;
  return true;
}

/** Every pending function of every entry, in entry order, as Blueprint and function names. */
export function pendingFunctions(entries: readonly BlueprintEntry[]) {
  return entries.flatMap((e) =>
    e.emptyFns.map((fn) => ({ blueprint: e.name, fn, key: `${e.id}/${fn}` })),
  );
}

export const PENDING_SHOWN = 8;

/** A time of day as two-digit hour and minute, in local time. */
export function timeOfDay(ms: number): string {
  const d = new Date(ms);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(d.getHours())}:${two(d.getMinutes())}`;
}
