// The sidebar's multi-step loads: the start-up restore, activating a project, the two
// catalogue events, Refresh and moving a function.
import { listBlueprints, moveFunction } from "../api";
import { loadLastSelection, useAppStore } from "../store";
import {
  loadBlueprints,
  loadGroups,
  loadProjects,
  mergeFunctions,
  replaceFunctions,
} from "./catalogLoads";
import { readBlueprintReceived, readFunctionsChanged } from "./payloads";
import { cachePseudocodeOf } from "./pseudocodePass";
import type { TreeState } from "./treeState";

const store = () => useAppStore.getState();

/** Lists the projects; the first call only then reopens the last project and function. */
export async function restoreSelection(
  tree: TreeState,
  restore: { started: boolean },
): Promise<void> {
  const projects = await loadProjects();
  if (restore.started) return;
  restore.started = true;
  const { projectId, functionId } = loadLastSelection();
  if (projectId === null || !projects.some((p) => p.id === projectId)) return;
  store().setActiveProject(projectId);
  const blueprints = await loadBlueprints(projectId);
  if (functionId === null) return;
  for (const bp of blueprints) {
    const fresh = await mergeFunctions(bp.id, (fns) =>
      fns.some((f) => f.id === functionId),
    );
    if (!fresh.some((f) => f.id === functionId)) continue;
    if (store().activeProjectId !== projectId) return;
    store().setActiveBlueprint(bp.id);
    store().setActiveFunction(functionId);
    tree.expand([bp.id], projectId);
    return;
  }
}

/** Loads a newly active project: groups, Blueprints, and the functions of its open Blueprints. */
export async function activateProject(
  projectId: string,
  tree: TreeState,
): Promise<void> {
  const [, blueprints] = await Promise.all([
    loadGroups(projectId),
    loadBlueprints(projectId),
  ]);
  if (store().activeProjectId !== projectId) return;
  const open = tree.enterProject(
    projectId,
    blueprints.map((bp) => bp.id),
  );
  await replaceFunctions(open, false);
}

export async function onFunctionsChanged(
  payload: unknown,
  tree: TreeState,
): Promise<void> {
  const blueprintId = readFunctionsChanged(payload);
  if (blueprintId === null) return;
  await mergeFunctions(blueprintId);
  tree.expand([blueprintId]);
}

/** Shows a Blueprint that the editor plug-in has just posted, in its project. */
export async function onBlueprintReceived(
  payload: unknown,
  tree: TreeState,
): Promise<void> {
  const event = readBlueprintReceived(payload);
  if (event === null) return;
  const projects = await loadProjects();
  const project = projects.find((p) => p.name === event.project);
  if (!project) return;
  if (store().activeProjectId !== project.id)
    store().setActiveProject(project.id);
  const [blueprints] = await Promise.all([
    loadBlueprints(project.id),
    loadGroups(project.id),
  ]);
  const bp = blueprints.find((b) => b.id === event.blueprint_id);
  if (!bp || store().activeProjectId !== project.id) return;
  tree.expand([bp.id], project.id);
  store().setActiveBlueprint(bp.id);
  const functions = await mergeFunctions(bp.id);
  void cachePseudocodeOf(functions);
}

export async function refresh(tree: TreeState): Promise<void> {
  await loadProjects();
  const projectId = store().activeProjectId;
  if (projectId === null) return;
  const [blueprints] = await Promise.all([
    loadBlueprints(projectId),
    loadGroups(projectId),
  ]);
  const open = blueprints
    .filter((bp) => tree.isExpanded(bp.id))
    .map((bp) => bp.id);
  await replaceFunctions(open, true);
}

/**
 * Reloads the functions of every Blueprint of the active project, one Blueprint after another;
 * the Blueprint list itself is stored only when asked.
 */
export async function reloadAllFunctions(storeBlueprints: boolean) {
  const projectId = store().activeProjectId;
  if (projectId === null) return;
  const blueprints = storeBlueprints
    ? await loadBlueprints(projectId)
    : await listBlueprints(projectId);
  await replaceFunctions(
    blueprints.map((bp) => bp.id),
    true,
  );
}

/** Moves a loaded function to another Blueprint; a function not loaded, or already there, stays. */
export async function moveFunctionTo(
  functionId: string,
  targetBlueprintId: string,
): Promise<void> {
  const fn = store().functions.find((f) => f.id === functionId);
  if (!fn || fn.blueprint_id === targetBlueprintId) return;
  await moveFunction(functionId, targetBlueprintId);
  await reloadAllFunctions(true);
}
