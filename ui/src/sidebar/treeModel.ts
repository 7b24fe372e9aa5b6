// What the Blueprint tree shows, as one flat list of rows, so the view can render only the
// rows in sight however large the project is.
import type { Blueprint, BpFunction, BpGroup } from "../types/catalog";
import { isDataAsset } from "../api/commands";

export type TreeRow =
  | { kind: "group"; group: BpGroup; count: number; collapsed: boolean }
  | { kind: "ungrouped" }
  | {
      kind: "blueprint";
      blueprint: Blueprint;
      indented: boolean;
      expanded: boolean;
      /** Null for a data asset, which shows no count. */
      count: number | null;
    }
  | { kind: "function"; fn: BpFunction; indent: number }
  | { kind: "newFunction"; blueprintId: string; indent: number };

export interface TreeInput {
  blueprints: readonly Blueprint[];
  groups: readonly BpGroup[];
  functions: readonly BpFunction[];
  expanded: ReadonlySet<string>;
  collapsedGroups: ReadonlySet<string>;
  filter: string;
  hideCompleted: boolean;
}

export interface Tree {
  rows: TreeRow[];
  /** Every visible Blueprint, in folded groups too, in store order. */
  visible: Blueprint[];
  /** The project has no Blueprint that is not archived (whatever the filter). */
  empty: boolean;
}

export const normaliseFilter = (text: string) => text.trim().toLowerCase();

/** Whether the tree lists a Blueprint's functions: a data asset (table, structure, ...) has none. */
export const showsFunctions = (bp: Blueprint) => !isDataAsset(bp);

/** Where a function can be moved: only where the tree would still show it. */
export const moveTargets = (blueprints: readonly Blueprint[]) =>
  blueprints.filter((bp) => !bp.archived && showsFunctions(bp));

/** Loaded functions per Blueprint id, in store order. */
export function functionsByBlueprint(
  functions: readonly BpFunction[],
): Map<string, BpFunction[]> {
  const byBp = new Map<string, BpFunction[]>();
  for (const fn of functions) {
    const list = byBp.get(fn.blueprint_id);
    if (list) list.push(fn);
    else byBp.set(fn.blueprint_id, [fn]);
  }
  return byBp;
}

export function buildTree(input: TreeInput): Tree {
  const filter = normaliseFilter(input.filter);
  const byBp = functionsByBlueprint(input.functions);
  const shown = (item: { archived: boolean; completed: boolean }) =>
    !item.archived && !(input.hideCompleted && item.completed);
  const fnPasses = (fn: BpFunction) =>
    shown(fn) && (filter === "" || fn.name.toLowerCase().includes(filter));
  const nameMatches = (bp: Blueprint) =>
    filter === "" || bp.name.toLowerCase().includes(filter);
  const visible = (bp: Blueprint) =>
    shown(bp) && (nameMatches(bp) || (byBp.get(bp.id) ?? []).some(fnPasses));

  const rows: TreeRow[] = [];
  const pushBlueprint = (bp: Blueprint, indented: boolean) => {
    const loaded = byBp.get(bp.id) ?? [];
    const lists = showsFunctions(bp);
    const expanded = lists && input.expanded.has(bp.id);
    const live = loaded.filter((f) => !f.archived).length;
    rows.push({
      kind: "blueprint",
      blueprint: bp,
      indented,
      expanded,
      count: lists ? live || bp.function_count : null,
    });
    if (!expanded) return;
    const own = nameMatches(bp);
    const indent = indented ? 2 : 1;
    for (const fn of loaded)
      if (own ? shown(fn) : fnPasses(fn))
        rows.push({ kind: "function", fn, indent });
    rows.push({ kind: "newFunction", blueprintId: bp.id, indent });
  };

  const groupIds = new Set(input.groups.map((g) => g.id));
  const byGroup = new Map<string | null, Blueprint[]>();
  const visibleBps: Blueprint[] = [];
  for (const bp of input.blueprints) {
    if (!visible(bp)) continue;
    visibleBps.push(bp);
    const key =
      bp.group_id !== null && groupIds.has(bp.group_id) ? bp.group_id : null;
    const list = byGroup.get(key);
    if (list) list.push(bp);
    else byGroup.set(key, [bp]);
  }
  for (const group of input.groups) {
    const members = byGroup.get(group.id) ?? [];
    if (filter !== "" && members.length === 0) continue;
    const collapsed = input.collapsedGroups.has(group.id);
    rows.push({ kind: "group", group, count: members.length, collapsed });
    if (!collapsed) for (const bp of members) pushBlueprint(bp, true);
  }
  if (input.groups.length > 0) rows.push({ kind: "ungrouped" });
  for (const bp of byGroup.get(null) ?? []) pushBlueprint(bp, false);

  return {
    rows,
    visible: visibleBps,
    empty: !input.blueprints.some((bp) => !bp.archived),
  };
}

/** Blueprints that a new filter text opens: not archived, and the name or a loaded function's name holds it. */
export function blueprintsMatching(
  filterText: string,
  blueprints: readonly Blueprint[],
  functions: readonly BpFunction[],
): string[] {
  const filter = normaliseFilter(filterText);
  if (filter === "") return [];
  const byFunction = new Set(
    functions
      .filter((f) => f.name.toLowerCase().includes(filter))
      .map((f) => f.blueprint_id),
  );
  return blueprints
    .filter(
      (bp) =>
        !bp.archived &&
        (bp.name.toLowerCase().includes(filter) || byFunction.has(bp.id)),
    )
    .map((bp) => bp.id);
}
