// Home's Recent Activity: the stored list checked against the functions that exist now, under
// their current names.
import { listFunctions } from "../api";
import type { RecentFunction } from "../store";
import type { Blueprint, BpFunction } from "../types/catalog";

export interface RecentRow {
  entry: RecentFunction;
  fn: BpFunction;
  blueprintName: string;
}

/** What the Blueprints of the entries hold now; `listed` names the Blueprints that answered. */
export interface ListedFunctions {
  functions: BpFunction[];
  listed: ReadonlySet<string>;
}

export async function listRecentHomes(
  entries: readonly RecentFunction[],
): Promise<ListedFunctions> {
  const ids = [...new Set(entries.map((e) => e.bpId))];
  const answers = await Promise.allSettled(ids.map((id) => listFunctions(id)));
  const listed = new Set<string>();
  const functions: BpFunction[] = [];
  answers.forEach((answer, i) => {
    if (answer.status === "rejected") return;
    listed.add(ids[i]);
    functions.push(...answer.value);
  });
  return { functions, listed };
}

/**
 * The rows to offer: each entry whose function is known, named as it is now (the store's
 * records win over the listed ones, being newer). `gone` holds the entries whose Blueprint
 * answered without them; an entry whose Blueprint could not be listed is neither shown nor gone.
 */
export function recentRows(
  entries: readonly RecentFunction[],
  found: ListedFunctions,
  loaded: readonly BpFunction[],
  blueprints: readonly Blueprint[],
): { rows: RecentRow[]; gone: RecentFunction[] } {
  const known = new Map<string, BpFunction>();
  for (const fn of found.functions) known.set(fn.id, fn);
  for (const fn of loaded) known.set(fn.id, fn);
  const rows: RecentRow[] = [];
  const gone: RecentFunction[] = [];
  for (const entry of entries) {
    const fn = known.get(entry.fnId);
    if (!fn) {
      if (found.listed.has(entry.bpId)) gone.push(entry);
      continue;
    }
    const blueprintName =
      blueprints.find((b) => b.id === fn.blueprint_id)?.name ?? entry.bpName;
    rows.push({ entry, fn, blueprintName });
  }
  return { rows, gone };
}
