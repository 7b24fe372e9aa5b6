import { CppClassView } from "../../cpp/CppClassView";
import type { SectionSlotProps } from "./types";

/** The C++ class view of the C++ section. */
export function CppSlot({ query }: SectionSlotProps) {
  return <CppClassView searchQuery={query ?? undefined} />;
}
