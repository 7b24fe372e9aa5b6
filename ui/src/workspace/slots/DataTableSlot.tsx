import type { BlueprintSlotProps } from "./types";

/** The Data Table tab of the function workspace. */
export function DataTableSlot(_props: BlueprintSlotProps) {
  return null;
}
