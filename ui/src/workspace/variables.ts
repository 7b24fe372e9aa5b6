// Rules of the variables tab: type colours, shown types, badges and the filter.
import type { LocalVariableGroup, Variable } from "../types/graph";

const TYPE_COLORS: [string, string][] = [
  ["bool", "#e05252"],
  ["int", "#1abc9c"],
  ["int64", "#1abc9c"],
  ["float", "#2ecc71"],
  ["double", "#2ecc71"],
  ["real", "#2ecc71"],
  ["string", "#e91e8c"],
  ["name", "#f39c12"],
  ["text", "#f39c12"],
  ["object", "#3498db"],
  ["struct", "#9b59b6"],
];

/** The colour of a type by its first matching prefix; null for the dim text colour. */
export function typeColor(type: string): string | null {
  const lower = type.toLowerCase();
  return TYPE_COLORS.find(([prefix]) => lower.startsWith(prefix))?.[1] ?? null;
}

/** TArray<X>, TMap<K,V> and TSet<X> are shown without their leading T. */
export function displayType(type: string): string {
  return /^T(Array|Map|Set)</.test(type) ? type.slice(1) : type;
}

export function containerBadge(type: string): "array" | "map" | "set" | null {
  const m = /^T?(Array|Map|Set)</.exec(type);
  return m ? (m[1].toLowerCase() as "array" | "map" | "set") : null;
}

const has = (text: string | null, filter: string) =>
  (text ?? "").toLowerCase().includes(filter);

export interface FilteredVariables {
  groups: { category: string; vars: Variable[] }[];
  locals: LocalVariableGroup[];
  shown: number;
  total: number;
}

export function filterVariables(
  vars: Variable[],
  locals: LocalVariableGroup[],
  filterText: string,
): FilteredVariables {
  const filter = filterText.toLowerCase();
  const groups = new Map<string, Variable[]>();
  let shown = 0;
  for (const v of vars) {
    if (
      filter &&
      !has(v.name, filter) &&
      !has(v.var_type, filter) &&
      !has(v.category, filter)
    )
      continue;
    const category = v.category || "(No Category)";
    const list = groups.get(category) ?? [];
    list.push(v);
    groups.set(category, list);
    shown++;
  }
  const shownLocals = locals
    .map((g) => ({
      ...g,
      vars: g.vars.filter(
        (v) => !filter || has(v.name, filter) || has(v.var_type, filter),
      ),
    }))
    .filter((g) => g.vars.length > 0);
  for (const g of shownLocals) shown += g.vars.length;
  const total = vars.length + locals.reduce((n, g) => n + g.vars.length, 0);
  return {
    groups: [...groups].map(([category, list]) => ({ category, vars: list })),
    locals: shownLocals,
    shown,
    total,
  };
}

/** "12 variables", or while filtering "3 / 12 variables". */
export function variableCount(
  shown: number,
  total: number,
  filtering: boolean,
): string {
  const noun = total === 1 ? " variable" : " variables";
  return (filtering ? `${shown} / ${total}` : `${total}`) + noun;
}
