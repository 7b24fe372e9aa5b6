import { DependencyMap } from "../../project-views/DependencyMap";
import type { SectionSlotProps } from "./types";

/** The dependency map of the Dependency Map section. */
export function DependencyMapSlot({ query }: SectionSlotProps) {
  return <DependencyMap searchQuery={query ?? undefined} />;
}
