import type { SectionSlotProps } from "./types";

/** The C++ class view of the C++ section. */
export function CppSlot(_props: SectionSlotProps) {
  return null;
}
