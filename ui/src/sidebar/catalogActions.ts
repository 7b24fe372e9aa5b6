// What the sidebar's menus, inline inputs and dialogs do: one command, then the reload that
// shows its result. Each throws the command's error for the caller to log.
import {
  assignBlueprintGroup,
  createBlueprint,
  createFunction,
  createGroup,
  createProject,
  deleteBlueprint,
  deleteFunction,
  deleteGroup,
  deleteProject,
  renameBlueprint,
  renameFunction,
  renameProject,
  setBlueprintCompleted,
  setFunctionCompleted,
  updateGroup,
} from "../api";
import {
  forgetRecentFunctions,
  useAppStore,
  type RecentFunction,
} from "../store";
import type { Blueprint } from "../types/catalog";
import {
  loadBlueprints,
  loadGroups,
  loadProjects,
  mergeFunctions,
  putGroups,
} from "./catalogLoads";
import { reloadAllFunctions } from "./catalogFlows";
import type { DeleteTarget, NamedTarget } from "./sidebarUi";
import type { TreeState } from "./treeState";

const store = () => useAppStore.getState();

async function reloadBlueprints(): Promise<Blueprint[]> {
  const projectId = store().activeProjectId;
  return projectId === null ? [] : loadBlueprints(projectId);
}

/** False when the text is blank and nothing was sent. */
export async function createProjectNamed(text: string): Promise<boolean> {
  const name = text.trim();
  if (name === "") return false;
  const project = await createProject(name, name);
  store().setProjects([project, ...store().projects]);
  store().setActiveProject(project.id);
  return true;
}

export async function createBlueprintNamed(
  text: string,
  tree: TreeState,
): Promise<boolean> {
  const name = text.trim();
  const projectId = store().activeProjectId;
  if (name === "" || projectId === null) return false;
  const bp = await createBlueprint(projectId, name);
  await loadBlueprints(projectId);
  tree.expand([bp.id]);
  store().setActiveBlueprint(bp.id);
  return true;
}

export async function createFunctionNamed(
  blueprintId: string,
  text: string,
): Promise<boolean> {
  const name = text.trim();
  if (name === "") return false;
  const fn = await createFunction(blueprintId, name);
  await mergeFunctions(blueprintId);
  store().setActiveFunction(fn.id);
  return true;
}

export async function createGroupNamed(
  nameText: string,
  prefixText: string,
): Promise<boolean> {
  const name = nameText.trim();
  const prefix = prefixText.trim();
  const projectId = store().activeProjectId;
  if (name === "" || projectId === null) return false;
  const group = await createGroup({
    project_id: projectId,
    name,
    prefix_rule: prefix === "" ? null : prefix,
  });
  putGroups([...store().groups, group]);
  await loadBlueprints(projectId);
  return true;
}

const NOT_FOUND: Record<NamedTarget["kind"], string> = {
  project: "Project not found",
  group: "Group not found",
  blueprint: "Blueprint not found",
  function: "Function not found",
};

/** Renames an item; an item that is gone by the reload after it is reported, never shown as renamed. */
export async function renameTarget(
  target: NamedTarget,
  text: string,
): Promise<void> {
  const name = text.trim();
  if (name === "") return;
  let reloaded: { id: string }[];
  switch (target.kind) {
    case "project":
      await renameProject(target.id, name);
      reloaded = await loadProjects();
      break;
    case "function":
      await renameFunction(target.id, name);
      reloaded = await reloadAllFunctions(false);
      break;
    case "group": {
      await updateGroup({ id: target.id, name });
      const projectId = store().activeProjectId;
      reloaded = projectId === null ? [] : await loadGroups(projectId);
      break;
    }
    case "blueprint":
      await renameBlueprint(target.id, name);
      reloaded = await reloadBlueprints();
  }
  if (!reloaded.some((item) => item.id === target.id))
    throw new Error(NOT_FOUND[target.kind]);
}

export async function deleteTarget(target: DeleteTarget): Promise<void> {
  switch (target.kind) {
    case "project": {
      const wasActive = store().activeProjectId === target.id;
      await deleteProject(target.id);
      const projects = await loadProjects();
      if (wasActive) store().setActiveProject(projects[0]?.id ?? null);
      return;
    }
    case "function": {
      const wasOpen = store().activeFunctionId === target.id;
      await deleteFunction(target.id);
      forgetRecent((e) => e.fnId === target.id);
      await reloadAllFunctions(true);
      if (wasOpen) store().setActiveFunction(null);
      return;
    }
    case "blueprint":
      await deleteBlueprint(target.id);
      forgetRecent((e) => e.bpId === target.id);
      forgetBlueprint(target.id);
      await reloadBlueprints();
  }
}

// Home's recent list offers only functions that still exist.
function forgetRecent(gone: (entry: RecentFunction) => boolean): void {
  const projectId = store().activeProjectId;
  if (projectId !== null) forgetRecentFunctions(projectId, gone);
}

// The deleted Blueprint's own functions leave the store, and with them the workspace if one of
// them was open; the other open Blueprints keep their function rows.
function forgetBlueprint(blueprintId: string): void {
  const s = store();
  const open = s.functions.find((f) => f.id === s.activeFunctionId);
  const openHere = open
    ? open.blueprint_id === blueprintId
    : s.activeBlueprintId === blueprintId;
  if (openHere) s.setActiveFunction(null);
  if (s.activeBlueprintId === blueprintId) s.setActiveBlueprint(null);
  s.setFunctions(s.functions.filter((f) => f.blueprint_id !== blueprintId));
}

export async function deleteGroupNow(groupId: string): Promise<void> {
  await deleteGroup(groupId);
  putGroups(store().groups.filter((g) => g.id !== groupId));
  await reloadBlueprints();
}

export async function toggleBlueprintCompleted(id: string): Promise<void> {
  const bp = store().blueprints.find((b) => b.id === id);
  if (!bp) return;
  // Reloaded also when it fails: a Blueprint deleted elsewhere leaves the list.
  try {
    await setBlueprintCompleted(id, !bp.completed);
  } finally {
    await reloadBlueprints();
  }
}

export async function toggleFunctionCompleted(id: string): Promise<void> {
  const fn = store().functions.find((f) => f.id === id);
  if (!fn) return;
  await setFunctionCompleted(id, !fn.completed);
  store().setFunctions(
    store().functions.map((f) =>
      f.id === id ? { ...f, completed: !fn.completed } : f,
    ),
  );
}

/** Puts a Blueprint into a group; choosing its current group takes it out. */
export async function assignToGroup(
  blueprintId: string,
  groupId: string | null,
): Promise<void> {
  const bp = store().blueprints.find((b) => b.id === blueprintId);
  const next = bp && bp.group_id === groupId ? null : groupId;
  try {
    await assignBlueprintGroup(blueprintId, next);
  } finally {
    await reloadBlueprints();
  }
}
