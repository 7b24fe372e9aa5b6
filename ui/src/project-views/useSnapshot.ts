import { useCallback, useEffect, useRef, useState } from "react";
import { getDesignFull, listDesigns } from "../api";
import { failedLoad, LOADED, useAnsweringAgain } from "../shared/useLoad";
import { useAppStore, type ListLoad } from "../store";
import { blueprintEntries, designEntry, type Snapshot } from "./snapshot";

/** Builds the snapshot on showing, on every change of the project or its lists, and on demand. */
export function useSnapshot() {
  const projectId = useAppStore((s) => s.activeProjectId);
  const blueprints = useAppStore((s) => s.blueprints);
  const functions = useAppStore((s) => s.functions);
  const [snapshot, setSnapshot] = useState<Snapshot | null>(null);
  const [building, setBuilding] = useState(false);
  const [load, setLoad] = useState<ListLoad>(LOADED);
  const latest = useRef(0);

  const build = useCallback(async () => {
    if (projectId === null) return;
    const run = ++latest.current;
    setBuilding(true);
    try {
      const entries = blueprintEntries(blueprints, functions);
      const designs = [];
      for (const design of await listDesigns(projectId)) {
        const full = await getDesignFull(design.id);
        designs.push(designEntry(design, full.steps));
      }
      // A later build has begun on newer lists; its answer is the one to keep.
      if (run === latest.current) {
        setSnapshot({ blueprints: entries, designs, generatedAt: Date.now() });
        setLoad(LOADED);
      }
    } catch (err) {
      console.error(err);
      if (run === latest.current) setLoad(failedLoad(err));
    } finally {
      if (run === latest.current) setBuilding(false);
    }
  }, [projectId, blueprints, functions]);

  useEffect(() => {
    void build();
  }, [build]);
  useAnsweringAgain(() => void build());

  return { projectId, snapshot, building, build, load };
}
