import { CardsBoard } from "../../planning/CardsBoard";
import type { SectionSlotProps } from "./types";

/** The card board of the Cards section. */
export function CardsSlot({ query }: SectionSlotProps) {
  return <CardsBoard searchQuery={query ?? undefined} />;
}
