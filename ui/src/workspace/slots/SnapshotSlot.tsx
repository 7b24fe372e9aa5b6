import { SnapshotBlueprintPanel } from "../../project-views/SnapshotBlueprintPanel";
import type { SectionSlotProps } from "./types";

/** The Blueprint panel of the Project Snapshot section. */
export function SnapshotSlot({ query }: SectionSlotProps) {
  return <SnapshotBlueprintPanel searchQuery={query ?? undefined} />;
}
