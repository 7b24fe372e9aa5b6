import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { getBlueprintDependencies } from "../api";
import { useAppStore } from "../store";
import type { BlueprintDependency } from "../types/catalog";

/** The calls and casts between the active project's Blueprints, loaded on showing, on a project
 * change and on refresh; a failed load keeps the entries shown before. */
export function useDependencies() {
  const projectId = useAppStore((s) => s.activeProjectId);
  const [entries, setEntries] = useState<BlueprintDependency[]>([]);
  const [loading, setLoading] = useState(false);
  const latest = useRef(0);

  const load = useCallback(async () => {
    if (projectId === null) return;
    const run = ++latest.current;
    setLoading(true);
    try {
      const fresh = await getBlueprintDependencies(projectId);
      if (run === latest.current) setEntries(Array.isArray(fresh) ? fresh : []);
    } catch (err) {
      console.error(err);
    } finally {
      if (run === latest.current) setLoading(false);
    }
  }, [projectId]);

  useEffect(() => {
    // Another project's entries would name Blueprints this one does not have.
    setEntries([]);
    void load();
  }, [load]);

  return { projectId, entries, loading, load };
}

/** The Blueprints of the project that are not archived, in store order. */
export function useLiveBlueprints() {
  const blueprints = useAppStore((s) => s.blueprints);
  return useMemo(() => blueprints.filter((bp) => !bp.archived), [blueprints]);
}
