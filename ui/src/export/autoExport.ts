// Re-exports one function after the AI chat or the BGL import has rewritten it, when its own
// project has automatic export switched on. A switch on one project never exports another's.
import { autoExportFunction, listBlueprints, listFunctions } from "../api";
import { readStored, useAppStore, type AppState } from "../store";
import { autoExportKey, EXPORT_DIR_KEY } from "./exportKeys";

const switchedOn = (projectId: string) =>
  readStored(autoExportKey(projectId)) === "1";

/** The project of a function the sidebar has loaded, else null. */
function loadedProjectOf(s: AppState, functionId: string): string | null {
  const fn = s.functions.find((f) => f.id === functionId);
  const bp = fn && s.blueprints.find((b) => b.id === fn.blueprint_id);
  return bp ? bp.project_id : null;
}

/** Whether the function is one of the project's, looking in the given Blueprint first. */
async function belongsTo(
  projectId: string,
  functionId: string,
  likelyBlueprintId: string | null,
): Promise<boolean> {
  const blueprints = await listBlueprints(projectId);
  const ordered = [
    ...blueprints.filter((b) => b.id === likelyBlueprintId),
    ...blueprints.filter((b) => b.id !== likelyBlueprintId),
  ];
  for (const bp of ordered) {
    const functions = await listFunctions(bp.id);
    if (functions.some((f) => f.id === functionId)) return true;
  }
  return false;
}

async function autoExport(functionId: string): Promise<string | null> {
  const exportDir = readStored(EXPORT_DIR_KEY);
  if (!exportDir) return null;
  const s = useAppStore.getState();
  const loaded = loadedProjectOf(s, functionId);
  // A function the BGL import has just made is not in the sidebar's lists yet; both callers
  // work in the active project, so that is the only other project it can belong to.
  const projectId = loaded ?? s.activeProjectId;
  if (projectId === null || !switchedOn(projectId)) return null;
  if (
    loaded === null &&
    !(await belongsTo(projectId, functionId, s.activeBlueprintId))
  )
    return null;
  return autoExportFunction(functionId, exportDir);
}

/**
 * Starts the automatic export of one function; never throws. A file of the user's that the export
 * kept aside is told through `onNote`, so an edit made by hand is never replaced unseen.
 */
export function triggerAutoExport(
  functionId: string,
  onNote: (note: string) => void,
): void {
  autoExport(functionId).then(
    (note) => {
      if (note) onNote(note);
    },
    () => {
      // The apply that called this has succeeded; a failed re-export is not the user's concern.
    },
  );
}
