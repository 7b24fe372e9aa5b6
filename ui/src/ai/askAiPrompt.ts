// The Ask-AI prompt: what the program knows of a Blueprint or function, then the question.
import type { Blueprint, BpFunction } from "../types/catalog";
import type { Variable } from "../types/graph";

export interface AskTarget {
  kind: "function" | "blueprint";
  id: string;
  name: string;
  /** A function's Blueprint. */
  blueprintId?: string;
  /** The Blueprint's name as the sidebar knew it. */
  blueprintName?: string;
}

/** Each piece is null until loaded, and stays null when there is none. */
export interface AskContext {
  pseudocode: string | null;
  bgl: string | null;
  variables: Variable[] | null;
  widgetTree: string | null;
}

export interface AskSwitches {
  pseudocode: boolean;
  bgl: boolean;
  variables: boolean;
  designer: boolean;
}

export const EMPTY_ASK_CONTEXT: AskContext = {
  pseudocode: null,
  bgl: null,
  variables: null,
  widgetTree: null,
};

interface WidgetNode {
  type?: unknown;
  name?: unknown;
  children?: unknown;
}

/** The Designer's widget tree, one "{type} {name}" line per widget, two blanks per level. */
export function widgetTreeText(json: string): string {
  const lines: string[] = [];
  const write = (list: unknown, depth: number) => {
    if (!Array.isArray(list)) return;
    for (const item of list) {
      const node = (item ?? {}) as WidgetNode;
      lines.push(
        `${"  ".repeat(depth)}${String(node.type)} ${String(node.name)}`,
      );
      write(node.children, depth + 1);
    }
  };
  write(JSON.parse(json), 0);
  return lines.join("\n");
}

export function liveFunctionsOf(
  blueprintId: string,
  functions: BpFunction[],
): BpFunction[] {
  return functions.filter((f) => f.blueprint_id === blueprintId && !f.archived);
}

export function buildAskPrompt(
  target: AskTarget,
  context: AskContext,
  switches: AskSwitches,
  question: string,
  functions: BpFunction[],
  blueprints: Blueprint[],
): string {
  const lines: string[] = [];
  if (target.kind === "function") {
    const bpName =
      blueprints.find((b) => b.id === target.blueprintId)?.name ??
      target.blueprintName ??
      "";
    lines.push(`Blueprint: ${bpName}`, `Function: ${target.name}`);
    if (switches.pseudocode && context.pseudocode !== null)
      lines.push("", "--- Pseudocode ---", context.pseudocode);
    if (switches.bgl && context.bgl !== null)
      lines.push("", "--- BGL ---", context.bgl);
  } else {
    lines.push(`Blueprint: ${target.name}`);
    const live = liveFunctionsOf(target.id, functions);
    if (live.length > 0)
      lines.push(`Functions: ${live.map((f) => f.name).join(", ")}`);
  }
  if (switches.variables && context.variables && context.variables.length > 0) {
    lines.push("", "--- Variables ---");
    for (const v of context.variables)
      lines.push(
        `${v.name}: ${v.var_type}${v.default_value ? ` = ${v.default_value}` : ""}`,
      );
  }
  if (switches.designer && context.widgetTree !== null)
    lines.push("", "--- Widget Tree (Designer) ---", context.widgetTree);
  const asked = question.trim();
  if (asked) lines.push("", "--- Question ---", asked);
  return lines.join("\n");
}
