import type { SectionSlotProps } from "./types";

/** The design documents of the Designs section. */
export function DesignsSlot(_props: SectionSlotProps) {
  return null;
}
