// Where the dependency map puts each Blueprint, and which arrows it draws between them.
import type { BlueprintDependency } from "../types/catalog";

export interface LayoutNode {
  id: string;
  name: string;
  x: number;
  y: number;
  /** Distinct Blueprint names this one calls. */
  outCount: number;
  /** Distinct caller names that call this one's name. */
  inCount: number;
}

export interface LayoutEdge {
  from: string;
  to: string;
  count: number;
}

export interface DependencyLayout {
  nodes: LayoutNode[];
  edges: LayoutEdge[];
}

export const NODE_W = 148;
export const NODE_H = 34;
const STEP_X = 200;
const STEP_Y = 52;
export const MARGIN = 10;

type Named = { id: string; name: string };

function addTo<K, V>(map: Map<K, Set<V>>, key: K, value: V) {
  let set = map.get(key);
  if (!set) map.set(key, (set = new Set()));
  set.add(value);
}

export function layoutDependencyGraph(
  blueprints: readonly Named[],
  entries: readonly BlueprintDependency[],
): DependencyLayout {
  const nameOf = new Map(blueprints.map((bp) => [bp.id, bp.name]));
  const callees = new Map<string, Set<string>>();
  const callers = new Map<string, Set<string>>();
  // Keyed by caller id and callee name; a Map keeps the order of first occurrence.
  const pairs = new Map<string, { from: string; to: string; count: number }>();
  for (const e of entries) {
    addTo(callees, e.from_bp_id, e.to_bp_name);
    addTo(callers, e.to_bp_name, nameOf.get(e.from_bp_id) ?? "");
    const key = JSON.stringify([e.from_bp_id, e.to_bp_name]);
    const pair = pairs.get(key);
    if (pair) pair.count++;
    else pairs.set(key, { from: e.from_bp_id, to: e.to_bp_name, count: 1 });
  }

  const columns = Math.max(1, Math.ceil(Math.sqrt(blueprints.length * 0.65)));
  const outOf = (id: string) => callees.get(id)?.size ?? 0;
  const order = blueprints
    .map((bp, i) => ({ bp, i, out: outOf(bp.id) }))
    .sort((a, b) => b.out - a.out || a.i - b.i);
  const nodes = order.map(({ bp, out }, k) => ({
    id: bp.id,
    name: bp.name,
    x: (k % columns) * STEP_X + MARGIN,
    y: Math.floor(k / columns) * STEP_Y + MARGIN,
    outCount: out,
    inCount: callers.get(bp.name)?.size ?? 0,
  }));

  const idByName = new Map<string, string>();
  for (const n of nodes) if (!idByName.has(n.name)) idByName.set(n.name, n.id);
  const edges: LayoutEdge[] = [];
  for (const pair of pairs.values()) {
    const to = idByName.get(pair.to);
    if (to !== undefined)
      edges.push({ from: pair.from, to, count: pair.count });
  }
  return { nodes, edges };
}

/** A name cut to 16 characters and "…" when longer than 17. */
export function shortName(name: string): string {
  const chars = [...name];
  return chars.length > 17 ? `${chars.slice(0, 16).join("")}…` : name;
}

/** The curve from the right middle of the caller's box to the left middle of the callee's. */
export function edgePath(from: LayoutNode, to: LayoutNode): string {
  const x1 = from.x + NODE_W;
  const y1 = from.y + NODE_H / 2;
  const x2 = to.x;
  const y2 = to.y + NODE_H / 2;
  const mx = (x1 + x2) / 2;
  return `M${x1},${y1} C${mx},${y1} ${mx},${y2} ${x2},${y2}`;
}

/** Both ends of every edge that touches the focus; empty without a focus or without edges. */
export function connectedSet(
  edges: readonly { from: string; to: string }[],
  focus: string | null,
): Set<string> {
  const set = new Set<string>();
  if (focus === null) return set;
  for (const e of edges)
    if (e.from === focus || e.to === focus) {
      set.add(e.from);
      set.add(e.to);
    }
  return set;
}

/** The lines of a node's tooltip. */
export function tooltipLines(node: LayoutNode): string[] {
  const s = (n: number) => (n > 1 ? "s" : "");
  const lines = [node.name];
  if (node.outCount > 0)
    lines.push(`→ calls ${node.outCount} blueprint${s(node.outCount)}`);
  if (node.inCount > 0)
    lines.push(`← used by ${node.inCount} blueprint${s(node.inCount)}`);
  if (node.outCount === 0 && node.inCount === 0) lines.push("No connections");
  return lines;
}

/** Connections of one Blueprint, grouped by the other end in entry order. */
export interface ConnectionGroup {
  /** The other Blueprint's name (a caller not drawn is named by its id). */
  name: string;
  entries: BlueprintDependency[];
}

function grouped(
  entries: readonly BlueprintDependency[],
  keyOf: (e: BlueprintDependency) => string,
): ConnectionGroup[] {
  const groups = new Map<string, ConnectionGroup>();
  for (const e of entries) {
    const name = keyOf(e);
    const group = groups.get(name);
    if (group) group.entries.push(e);
    else groups.set(name, { name, entries: [e] });
  }
  return [...groups.values()];
}

export function dependsOn(
  entries: readonly BlueprintDependency[],
  blueprintId: string,
): ConnectionGroup[] {
  return grouped(
    entries.filter((e) => e.from_bp_id === blueprintId),
    (e) => e.to_bp_name,
  );
}

export function usedBy(
  entries: readonly BlueprintDependency[],
  blueprintName: string,
  nameOf: ReadonlyMap<string, string>,
): ConnectionGroup[] {
  return grouped(
    entries.filter((e) => e.to_bp_name === blueprintName),
    (e) => nameOf.get(e.from_bp_id) ?? e.from_bp_id,
  );
}

/** Per Blueprint for the sidebar list: distinct names it calls, distinct caller ids of its name. */
export function connectionCounts(entries: readonly BlueprintDependency[]) {
  const out = new Map<string, Set<string>>();
  const into = new Map<string, Set<string>>();
  for (const e of entries) {
    addTo(out, e.from_bp_id, e.to_bp_name);
    addTo(into, e.to_bp_name, e.from_bp_id);
  }
  return {
    outOf: (id: string) => out.get(id)?.size ?? 0,
    inOf: (name: string) => into.get(name)?.size ?? 0,
  };
}

export const CAST_PREFIX = "Cast To ";
export const isCast = (fnName: string) => fnName.startsWith(CAST_PREFIX);
