import { useAppStore, type NavEntry } from "../store";

/** Shows a history location: its function in the Blueprints section. Null shows nothing. */
export function showLocation(entry: NavEntry | null): void {
  if (!entry) return;
  const s = useAppStore.getState();
  s.setActiveRailSection("blueprints");
  s.setActiveBlueprint(entry.blueprintId);
  s.setActiveFunction(entry.functionId, true);
}

export const goBack = () => showLocation(useAppStore.getState().navGoBack());
export const goForward = () =>
  showLocation(useAppStore.getState().navGoForward());
