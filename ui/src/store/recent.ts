import { readStored, writeStored } from "./storage";

/** A function opened recently in one project; `ts` in milliseconds since 1970. */
export interface RecentFunction {
  fnId: string;
  fnName: string;
  bpName: string;
  bpId: string;
  ts: number;
}

const MAX_RECENT = 10;

export const recentKey = (projectId: string) => `wv_recent_fns_${projectId}`;

function isRecentFunction(value: unknown): value is RecentFunction {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return (
    typeof entry.fnId === "string" &&
    typeof entry.fnName === "string" &&
    typeof entry.bpName === "string" &&
    typeof entry.bpId === "string" &&
    typeof entry.ts === "number"
  );
}

/** The project's recent list, newest first; empty when absent or unreadable. */
export function loadRecentFunctions(projectId: string): RecentFunction[] {
  try {
    const parsed: unknown = JSON.parse(
      readStored(recentKey(projectId)) ?? "[]",
    );
    return Array.isArray(parsed) ? parsed.filter(isRecentFunction) : [];
  } catch {
    return [];
  }
}

/** Moves the function to the front of its project's list with a new time stamp. */
export function recordRecentFunction(
  projectId: string,
  entry: RecentFunction,
): void {
  let list: unknown;
  try {
    list = JSON.parse(readStored(recentKey(projectId)) ?? "[]");
  } catch {
    return;
  }
  if (!Array.isArray(list)) return;
  const kept = list.filter(
    (e: unknown) =>
      !(
        typeof e === "object" &&
        e !== null &&
        (e as RecentFunction).fnId === entry.fnId
      ),
  );
  writeStored(
    recentKey(projectId),
    JSON.stringify([entry, ...kept].slice(0, MAX_RECENT)),
  );
}

/** The Blueprint that held the function when it was last opened, as the recent list says. */
export function recentBlueprintOf(
  projectId: string,
  functionId: string,
): string | null {
  return (
    loadRecentFunctions(projectId).find((e) => e.fnId === functionId)?.bpId ??
    null
  );
}

/** Drops the entries of functions that no longer exist from the project's list. */
export function forgetRecentFunctions(
  projectId: string,
  gone: (entry: RecentFunction) => boolean,
): void {
  const list = loadRecentFunctions(projectId);
  const kept = list.filter((e) => !gone(e));
  if (kept.length !== list.length)
    writeStored(recentKey(projectId), JSON.stringify(kept));
}
