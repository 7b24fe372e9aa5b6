import type { WorkspaceTab } from "../store";
import type { Blueprint } from "../types/catalog";
import { isDataAsset } from "../api";

export const FUNCTION_TABS: { id: WorkspaceTab; label: string }[] = [
  { id: "canvas", label: "Canvas" },
  { id: "bgl", label: "BGL" },
  { id: "pseudo", label: "Pseudocode" },
  { id: "vars", label: "Variables" },
  { id: "datatable", label: "Data Table" },
  { id: "designer", label: "Designer" },
];

/** The tabs a Blueprint offers: a data table only its table, another data asset only its variables. */
export function tabsShown(blueprint: Blueprint | undefined) {
  if (!blueprint || !isDataAsset(blueprint)) return FUNCTION_TABS;
  const only: WorkspaceTab =
    blueprint.asset_type === "DataTable" ? "datatable" : "vars";
  return FUNCTION_TABS.filter((t) => t.id === only);
}
