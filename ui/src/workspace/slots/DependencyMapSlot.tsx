import type { SectionSlotProps } from "./types";

/** The dependency map of the Dependency Map section. */
export function DependencyMapSlot(_props: SectionSlotProps) {
  return null;
}
