// Creates a function from pasted text: a free name, the graph with its cache text, and the
// automatic export. Nothing is left behind when the text has no nodes or the graph cannot be
// stored.

import {
  applyBglToCanvas,
  createFunction,
  deleteFunction,
} from "../api/commands";
import { unreadNote } from "../bgl/bglFormat";
import { triggerAutoExport } from "../export/autoExport";
import type { BpFunction } from "../types/catalog";
import type { ImportPlan } from "./importText";
import { planImportOffThread } from "./planOffThread";

export const DEFAULT_FUNCTION_NAME = "ImportedFunction";
export const NO_NODES_MESSAGE =
  "No nodes found in the pasted text — nothing imported";
const NAME_ATTEMPTS = 10;

export const numberedName = (name: string, attempt: number) =>
  attempt === 1 ? name : `${name} (${attempt})`;

/** Creates the function under the name, or "name (2)" up to "name (10)" while names clash. */
export async function createNumberedFunction(
  blueprintId: string,
  name: string,
): Promise<BpFunction> {
  for (let attempt = 1; ; attempt++) {
    try {
      return await createFunction(blueprintId, numberedName(name, attempt));
    } catch (err) {
      if (attempt === NAME_ATTEMPTS || !String(err).includes("UNIQUE"))
        throw err;
    }
  }
}

export interface ImportedFunction {
  fn: BpFunction;
  nodeCount: number;
  /** What the text holds that was not imported, one line each; "" when nothing. */
  note: string;
}

/** What a plan leaves out of the text, said one a line: "" when it holds all of it. */
export function leftOutNote(plan: ImportPlan): string {
  return [...plan.leftOut, unreadNote(plan.unread)]
    .filter((line) => line !== "")
    .join("\n");
}

export async function importFunction(
  blueprintId: string,
  name: string,
  text: string,
  onExportNote: (note: string) => void = () => {},
): Promise<ImportedFunction> {
  const plan = await planImportOffThread(text);
  if (!plan || plan.nodes.length === 0) {
    // What the reader could not take is named, so the user sees what to mend.
    const note = plan ? leftOutNote(plan) : "";
    throw note ? `${NO_NODES_MESSAGE}\n${note}` : NO_NODES_MESSAGE;
  }
  const fn = await createNumberedFunction(blueprintId, name);
  try {
    await applyBglToCanvas(fn.id, plan.nodes, plan.edges, plan.bglText);
  } catch (err) {
    // The graph was not stored; an empty function under the chosen name would only be in the way.
    await deleteFunction(fn.id).catch(() => {});
    throw err;
  }
  triggerAutoExport(fn.id, onExportNote);
  return { fn, nodeCount: plan.nodes.length, note: leftOutNote(plan) };
}
