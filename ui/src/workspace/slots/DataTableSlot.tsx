import { DataTableView } from "../../project-views/DataTableView";
import type { BlueprintSlotProps } from "./types";

/** The Data Table tab of the function workspace. */
export function DataTableSlot({
  blueprintId,
  blueprintName,
  query,
}: BlueprintSlotProps) {
  return (
    <DataTableView
      blueprintId={blueprintId}
      blueprintName={blueprintName}
      searchQuery={query ?? undefined}
    />
  );
}
