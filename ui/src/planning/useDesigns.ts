import { useAppStore } from "../store";
import type { Design } from "../types/planning";
import { designLists, useProjectList, useSharedLoad } from "./sharedLists";

const NO_DESIGNS: Design[] = [];

/** The project's designs from the shared list, loaded when the project changes. */
export const useProjectDesigns = (projectId: string | null) =>
  useProjectList(
    "designs",
    designLists,
    projectId,
    (s) => s.designsProjectId,
    (s) => s.designs,
  ) ?? NO_DESIGNS;

/** Where the project's design list stands. */
export const useDesignsLoad = (projectId: string | null) =>
  useSharedLoad(
    projectId,
    (s) => s.designsProjectId,
    (s) => s.designsFailure,
  );

/** True once the shared list holds a load of the project. */
export const useDesignsLoaded = (projectId: string) =>
  useAppStore((s) => s.designsProjectId === projectId);
