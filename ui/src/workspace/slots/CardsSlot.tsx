import type { SectionSlotProps } from "./types";

/** The card board of the Cards section. */
export function CardsSlot(_props: SectionSlotProps) {
  return null;
}
