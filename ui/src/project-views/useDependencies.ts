import { useMemo } from "react";
import { getBlueprintDependencies } from "../api";
import { useEventsMissed, useLoad, useProgramEvent } from "../shared/useLoad";
import { useAppStore } from "../store";
import type { BlueprintDependency } from "../types/catalog";

const NO_ENTRIES: BlueprintDependency[] = [];

const listDependencies = (projectId: string) =>
  getBlueprintDependencies(projectId).then((fresh) =>
    Array.isArray(fresh) ? fresh : NO_ENTRIES,
  );

/**
 * The calls and casts between the active project's Blueprints, loaded on showing, on a project
 * change, on refresh, after each Blueprint the editor posts (which may change any of them) and
 * when a post may have been missed. Undefined until answered: no count may read zero meanwhile.
 */
export function useDependencies() {
  const projectId = useAppStore((s) => s.activeProjectId);
  const { load, value, reload, pending } = useLoad(projectId, listDependencies);
  useProgramEvent("blueprint-received", reload);
  useEventsMissed(reload);
  return { projectId, entries: value, load, pending, reload };
}

/** The Blueprints of the project that are not archived, in store order. */
export function useLiveBlueprints() {
  const blueprints = useAppStore((s) => s.blueprints);
  return useMemo(() => blueprints.filter((bp) => !bp.archived), [blueprints]);
}
