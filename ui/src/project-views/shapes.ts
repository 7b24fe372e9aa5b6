// Widget trees and data tables arrive as the editor plug-in sent them, unchecked. These readers
// keep what has a usable shape, turn every shown value into text, and never throw, so a broken
// asset draws what it can instead of taking the view down.

export interface WidgetNode {
  type: string;
  name: string;
  is_variable: boolean;
  visibility: string | undefined;
  children: WidgetNode[];
}

export interface TableColumn {
  name: string;
  type: string;
}

export interface TableRow {
  name: string;
  /** Cell text per column name; a column the row lacks is absent. */
  fields: Map<string, string>;
}

export interface DataTable {
  columns: TableColumn[];
  rows: TableRow[];
}

/** Deeper widgets are left out: no real widget tree nests this far, a hostile one may. */
export const MAX_WIDGET_DEPTH = 1000;

type Json = Record<string, unknown>;

const isObject = (v: unknown): v is Json =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/** A value shown as text: texts as they are, numbers and flags spelled out, nothing else. */
function scalarText(v: unknown): string | undefined {
  if (typeof v === "string") return v;
  if (typeof v === "number" || typeof v === "boolean") return String(v);
  return undefined;
}

/** A cell as text: scalars spelled out, lists and objects as compact JSON, null as no value. */
export function cellText(v: unknown): string | undefined {
  const scalar = scalarText(v);
  if (scalar !== undefined || v === null || v === undefined) return scalar;
  try {
    return JSON.stringify(v);
  } catch {
    return undefined;
  }
}

function widgetShell(raw: Json): WidgetNode {
  const visibility = scalarText(raw.visibility);
  return {
    type: scalarText(raw.type) ?? "",
    name: scalarText(raw.name) ?? "",
    is_variable: raw.is_variable === true,
    visibility,
    children: [],
  };
}

/** The roots of a parsed widget tree, or null when it is not a list. Walks without recursion. */
export function readWidgetTree(parsed: unknown): WidgetNode[] | null {
  if (!Array.isArray(parsed)) return null;
  const roots: WidgetNode[] = [];
  const pending: { raw: unknown[]; into: WidgetNode[]; depth: number }[] = [
    { raw: parsed, into: roots, depth: 0 },
  ];
  for (let job = pending.pop(); job; job = pending.pop()) {
    for (const raw of job.raw) {
      if (!isObject(raw)) continue;
      const node = widgetShell(raw);
      job.into.push(node);
      if (Array.isArray(raw.children) && job.depth + 1 < MAX_WIDGET_DEPTH)
        pending.push({
          raw: raw.children,
          into: node.children,
          depth: job.depth + 1,
        });
    }
  }
  return roots;
}

/** Every widget of a parsed tree, at any depth: the count does not stop where drawing does. */
export function countStoredWidgets(parsed: unknown): number {
  let count = 0;
  const pending: unknown[] = Array.isArray(parsed) ? [parsed] : [];
  for (let list = pending.pop(); list; list = pending.pop()) {
    for (const raw of list as unknown[]) {
      if (!isObject(raw)) continue;
      count++;
      if (Array.isArray(raw.children)) pending.push(raw.children);
    }
  }
  return count;
}

export interface WidgetTree {
  roots: WidgetNode[];
  /** Every widget stored, those below the drawing depth included. */
  total: number;
}

/** The stored widget-tree text as a tree; text that is empty or not JSON gives none. */
export function parseWidgetTree(
  text: string | null | undefined,
): WidgetTree | null {
  if (typeof text !== "string" || text === "") return null;
  try {
    const parsed: unknown = JSON.parse(text);
    const roots = readWidgetTree(parsed);
    return roots && { roots, total: countStoredWidgets(parsed) };
  } catch {
    return null;
  }
}

/** Calls `visit` for every widget in pre-order: a widget, then its children in order. */
export function walkWidgets(
  roots: readonly WidgetNode[],
  visit: (node: WidgetNode) => void,
): void {
  const stack = [...roots].reverse();
  for (let node = stack.pop(); node; node = stack.pop()) {
    visit(node);
    for (let i = node.children.length - 1; i >= 0; i--)
      stack.push(node.children[i]);
  }
}

export function countWidgets(roots: readonly WidgetNode[]): number {
  let count = 0;
  walkWidgets(roots, () => count++);
  return count;
}

/** Every widget whose name or type contains the query, any case, in pre-order. */
export function matchingWidgets(
  roots: readonly WidgetNode[],
  query: string,
): WidgetNode[] {
  const q = query.toLowerCase();
  const found: WidgetNode[] = [];
  walkWidgets(roots, (node) => {
    if (
      node.name.toLowerCase().includes(q) ||
      node.type.toLowerCase().includes(q)
    )
      found.push(node);
  });
  return found;
}

function readColumn(raw: unknown): TableColumn | null {
  if (!isObject(raw)) return null;
  const name = scalarText(raw.name);
  if (name === undefined) return null;
  return { name, type: scalarText(raw.type) ?? "" };
}

function readRow(
  raw: unknown,
  columns: readonly TableColumn[],
): TableRow | null {
  // A row sent as a bare list holds its cells in column order.
  const row = Array.isArray(raw) ? { fields: raw } : raw;
  if (!isObject(row)) return null;
  const fields = new Map<string, string>();
  const put = (column: string, value: unknown) => {
    const text = cellText(value);
    if (text !== undefined && !fields.has(column)) fields.set(column, text);
  };
  if (Array.isArray(row.fields))
    row.fields.forEach((value, i) => {
      if (i < columns.length) put(columns[i].name, value);
    });
  else if (isObject(row.fields))
    for (const [column, value] of Object.entries(row.fields))
      put(column, value);
  return { name: scalarText(row.name) ?? "", fields };
}

/** The answer of the data-table command as a table, or null when it is not one. */
export function readDataTable(answer: unknown): DataTable | null {
  if (!isObject(answer) || !Array.isArray(answer.columns)) return null;
  const columns = answer.columns
    .map(readColumn)
    .filter((c): c is TableColumn => c !== null);
  const rawRows = Array.isArray(answer.rows) ? answer.rows : [];
  const rows = rawRows
    .map((r) => readRow(r, columns))
    .filter((r): r is TableRow => r !== null);
  return { columns, rows };
}

/** Rows whose name or one of whose cells contains the query, any case. */
export function matchingRows(
  rows: readonly TableRow[],
  query: string | null | undefined,
): readonly TableRow[] {
  if (!query) return rows;
  const q = query.toLowerCase();
  return rows.filter(
    (row) =>
      row.name.toLowerCase().includes(q) ||
      [...row.fields.values()].some((v) => v.toLowerCase().includes(q)),
  );
}

const COLUMN_COLORS: [string, string][] = [
  ["bool", "#e05252"],
  ["int", "#1abc9c"],
  ["float", "#2ecc71"],
  ["double", "#2ecc71"],
  ["string", "#e91e8c"],
  ["fname", "#f39c12"],
  ["ftext", "#f39c12"],
  ["object", "#3498db"],
  ["struct", "#9b59b6"],
];

/** The dot colour of a column type: the first key found in it, in table order. */
export function columnTypeColor(type: string): string {
  const lower = type.toLowerCase();
  return (
    COLUMN_COLORS.find(([key]) => lower.includes(key))?.[1] ??
    "var(--color-fg3)"
  );
}

const WIDGET_COLORS: [readonly string[], string][] = [
  [
    ["TextBlock", "EditableText", "MultiLineEditableText"],
    "var(--color-accent)",
  ],
  [["Button", "CheckBox", "ComboBoxString"], "var(--color-yellow)"],
  [["Image"], "var(--color-purple)"],
  [
    [
      "SizeBox",
      "VerticalBox",
      "HorizontalBox",
      "CanvasPanel",
      "Overlay",
      "Border",
    ],
    "var(--color-fg2)",
  ],
  [["ScrollBox", "ProgressBar", "Slider"], "var(--color-green)"],
];

export function widgetTypeColor(type: string): string {
  return (
    WIDGET_COLORS.find(([types]) => types.includes(type))?.[1] ??
    "var(--color-fg3)"
  );
}

/** "1 row", "2 rows": a count with its word, plural unless it is one. */
export const plural = (n: number, word: string) =>
  `${n} ${word}${n === 1 ? "" : "s"}`;
