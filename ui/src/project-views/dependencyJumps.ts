// Jumps from the dependency views to a Blueprint or one of its functions.
import { listFunctions } from "../api";
import { useAppStore } from "../store";
import type { Blueprint, BpFunction } from "../types/catalog";

const store = () => useAppStore.getState();

export function openFunction(blueprintId: string, fn: BpFunction): void {
  store().setActiveBlueprint(blueprintId);
  store().setActiveFunction(fn.id);
  store().setActiveRailSection("blueprints");
}

/** Makes the named Blueprint active and shows the Blueprints section; unknown names do nothing. */
export function openBlueprintNamed(
  live: readonly Blueprint[],
  name: string,
): void {
  const bp = live.find((b) => b.name === name);
  if (!bp) return;
  store().setActiveBlueprint(bp.id);
  store().setActiveRailSection("blueprints");
}

/** Opens the function of that exact name in the named Blueprint; nothing when either is missing. */
export async function openFunctionNamed(
  live: readonly Blueprint[],
  blueprintName: string,
  fnName: string,
): Promise<void> {
  const bp = live.find((b) => b.name === blueprintName);
  if (!bp) return;
  const functions = await listFunctions(bp.id);
  const fn = functions.find((f) => f.name === fnName);
  if (fn) openFunction(bp.id, fn);
}
