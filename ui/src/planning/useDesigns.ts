import { useEffect } from "react";
import { useAppStore } from "../store";
import type { Design } from "../types/planning";
import { designLists, useSharedLoad } from "./sharedLists";
import { dropDraftsOfDeleted } from "./draftOwner";
import { useAnsweringAgain } from "../shared/useLoad";

const NO_DESIGNS: Design[] = [];

/** The project's designs from the shared list, loaded when the project changes. */
export function useProjectDesigns(projectId: string | null) {
  const loaded = useAppStore((s) =>
    projectId !== null && s.designsProjectId === projectId ? s.designs : null,
  );
  useEffect(() => {
    if (projectId) void designLists.load(projectId);
  }, [projectId]);
  useEffect(() => {
    if (loaded && projectId) dropDraftsOfDeleted("designs", projectId, loaded);
  }, [loaded, projectId]);
  useAnsweringAgain(() => {
    if (projectId) void designLists.load(projectId);
  });
  return loaded ?? NO_DESIGNS;
}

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
