import type { BlueprintSlotProps } from "./types";

/** The Designer tab of the function workspace. */
export function DesignerSlot(_props: BlueprintSlotProps) {
  return null;
}
