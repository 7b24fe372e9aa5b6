import { DesignsSection } from "../../planning/DesignsSection";
import type { SectionSlotProps } from "./types";

/** The design documents of the Designs section. */
export function DesignsSlot({ query }: SectionSlotProps) {
  return <DesignsSection searchQuery={query ?? undefined} />;
}
