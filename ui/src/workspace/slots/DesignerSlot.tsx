import { DesignerView } from "../../project-views/DesignerView";
import type { BlueprintSlotProps } from "./types";

/** The Designer tab of the function workspace. */
export function DesignerSlot({
  blueprintId,
  blueprintName,
  query,
}: BlueprintSlotProps) {
  return (
    <DesignerView
      blueprintId={blueprintId}
      blueprintName={blueprintName}
      searchQuery={query ?? undefined}
    />
  );
}
