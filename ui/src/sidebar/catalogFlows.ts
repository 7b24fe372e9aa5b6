// The sidebar's multi-step loads: the start-up restore, activating a project, the two
// catalogue events, Refresh and moving a function.
import {
  listBlueprints,
  listFunctions,
  moveFunction,
  readBlueprintReceived,
  readFunctionsChanged,
} from "../api";
import {
  loadLastSelection,
  recentBlueprintOf,
  selectOpenFunction,
  useAppStore,
} from "../store";
import type { BpFunction } from "../types/catalog";
import {
  loadBlueprints,
  loadGroups,
  loadProjects,
  mergeFunctions,
  putFunctions,
  replaceFunctions,
} from "./catalogLoads";
import { cachePseudocodeOf } from "./pseudocodePass";
import type { TreeState } from "./treeState";

const store = () => useAppStore.getState();

type LastSelection = ReturnType<typeof loadLastSelection>;

/** Lists the projects; the first list stored only then reopens the last project and function. */
export async function restoreSelection(
  tree: TreeState,
  restore: { started: boolean },
): Promise<void> {
  let reopened = null as LastSelection | null;
  // The last project is made active with the list itself: no frame shows the list without it.
  await loadProjects((projects) => {
    if (restore.started) return;
    restore.started = true;
    const last = loadLastSelection();
    if (!projects.some((p) => p.id === last.projectId)) return;
    reopened = last;
    store().setActiveProject(last.projectId);
  });
  if (reopened === null || reopened.projectId === null) return;
  const { projectId, functionId } = reopened;
  if (functionId === null) {
    await loadBlueprints(projectId);
    return;
  }
  const holds = (fns: BpFunction[]) => fns.some((f) => f.id === functionId);
  // The recent list names the Blueprint that held the function when it was last opened, so one
  // lookup finds it; only a function moved since then is searched for in every Blueprint.
  const hinted = recentBlueprintOf(projectId, functionId);
  const [blueprints, hintedList] = await Promise.all([
    loadBlueprints(projectId),
    hinted === null ? [] : listFunctions(hinted),
  ]);
  let found =
    hinted !== null &&
    holds(hintedList) &&
    blueprints.some((bp) => bp.id === hinted)
      ? { id: hinted, list: hintedList }
      : undefined;
  if (!found) {
    const rest = blueprints.filter((bp) => bp.id !== hinted);
    const lists = await Promise.all(rest.map((bp) => listFunctions(bp.id)));
    const at = lists.findIndex(holds);
    if (at >= 0) found = { id: rest[at].id, list: lists[at] };
  }
  // A function that is gone stays closed; the saved selection already forgot it.
  if (!found || store().activeProjectId !== projectId) return;
  putFunctions(found.id, found.list);
  store().setActiveBlueprint(found.id);
  store().setActiveFunction(functionId);
  tree.expand([found.id], projectId);
}

/**
 * Loads the functions of the Blueprint that should hold the function, to open it; false when
 * the function is no longer there.
 */
export async function loadFunctionHome(
  blueprintId: string,
  functionId: string,
): Promise<boolean> {
  const projectId = store().activeProjectId;
  const fresh = await listFunctions(blueprintId);
  if (!fresh.some((f) => f.id === functionId)) return false;
  if (store().activeProjectId !== projectId) return false;
  putFunctions(blueprintId, fresh);
  return true;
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
  // A re-post of the open function's Blueprint may carry new nodes: its views load again.
  if (functions.some((f) => f.id === store().activeFunctionId))
    store().bumpGraphRevision();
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
  // The open function's record stays loaded, so the workspace keeps naming it.
  const openHome = selectOpenFunction(store())?.blueprint_id;
  const open = blueprints
    .filter((bp) => tree.isExpanded(bp.id) || bp.id === openHome)
    .map((bp) => bp.id);
  await replaceFunctions(open, true);
}

/**
 * Reloads the functions of every Blueprint of the active project, one Blueprint after another;
 * the Blueprint list itself is stored only when asked.
 */
export async function reloadAllFunctions(
  storeBlueprints: boolean,
): Promise<BpFunction[]> {
  const projectId = store().activeProjectId;
  if (projectId === null) return [];
  const blueprints = storeBlueprints
    ? await loadBlueprints(projectId)
    : await listBlueprints(projectId);
  return replaceFunctions(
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
  const listed = await reloadAllFunctions(true);
  if (!listed.some((f) => f.id === functionId))
    throw new Error("Function not found");
}
