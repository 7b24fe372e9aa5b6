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
 * The rows to offer, named as they are now. A Blueprint that answered decides whether the
 * function is still there (the store may hold a record deleted elsewhere); the store's record
 * names it, being the newest, and finds a function moved to another Blueprint. `gone` holds
 * the entries whose Blueprint answered without them; an entry whose Blueprint has not answered
 * is shown only from the store, and never counted as gone.
 */
export function recentRows(
  entries: readonly RecentFunction[],
  found: ListedFunctions,
  loaded: readonly BpFunction[],
  blueprints: readonly Blueprint[],
): { rows: RecentRow[]; gone: RecentFunction[] } {
  const rows: RecentRow[] = [];
  const gone: RecentFunction[] = [];
  for (const entry of entries) {
    const local = loaded.find((f) => f.id === entry.fnId);
    const fresh = found.functions.find((f) => f.id === entry.fnId);
    const answered = found.listed.has(entry.bpId);
    const fn = !answered
      ? local
      : fresh
        ? (local ?? fresh)
        : local && local.blueprint_id !== entry.bpId
          ? local
          : undefined;
    if (!fn) {
      if (answered) gone.push(entry);
      continue;
    }
    const blueprintName =
      blueprints.find((b) => b.id === fn.blueprint_id)?.name ?? entry.bpName;
    rows.push({ entry, fn, blueprintName });
  }
  return { rows, gone };
}
