import type { SectionSlotProps } from "./types";

/** The Blueprint panel of the Project Snapshot section. */
export function SnapshotSlot(_props: SectionSlotProps) {
  return null;
}
