// The sidebar's loads of the catalogue lists into the store. Each answer lands only when it
// is still the newest request for its list and its project is still the active one.
import {
  listBlueprints,
  listFunctions,
  listGroups,
  listProjects,
} from "../api";
import { useAppStore, type LoadedList } from "../store";
import { failureText } from "../shared/failure";
import type { Project } from "../types/project";
import type { Blueprint, BpFunction, BpGroup } from "../types/catalog";
import { RequestGate } from "../shared/requestGate";

const gate = new RequestGate();
const ALL_FUNCTIONS = "functions";
const functionsOf = (blueprintId: string) => `functions:${blueprintId}`;
const store = () => useAppStore.getState();

/** Awaits a list's load; a failure that would have landed marks the list failed, and goes on. */
async function marked<T>(
  list: LoadedList,
  load: Promise<T>,
  lands: () => boolean,
): Promise<T> {
  try {
    return await load;
  } catch (error) {
    if (lands()) store().failLoad(list, failureText(error));
    throw error;
  }
}

/**
 * Loads the project list; `landed` runs with it in the same turn as it is stored, so a choice
 * made from it shows in the same frame as the list.
 */
export async function loadProjects(
  landed?: (projects: Project[]) => void,
): Promise<Project[]> {
  const ticket = gate.begin("projects");
  const latest = () => gate.isLatest("projects", ticket);
  const projects = await marked("projects", listProjects(), latest);
  if (latest()) {
    store().setProjects(projects);
    landed?.(projects);
  }
  return projects;
}

export async function loadBlueprints(projectId: string): Promise<Blueprint[]> {
  const ticket = gate.begin("blueprints");
  const blueprints = await marked(
    "blueprints",
    listBlueprints(projectId),
    () =>
      gate.isLatest("blueprints", ticket) &&
      store().activeProjectId === projectId,
  );
  if (
    gate.isLatest("blueprints", ticket) &&
    store().activeProjectId === projectId
  )
    store().setBlueprints(blueprints);
  return blueprints;
}

export async function loadGroups(projectId: string): Promise<BpGroup[]> {
  const ticket = gate.begin("groups");
  const groups = await listGroups(projectId);
  if (gate.isLatest("groups", ticket) && store().activeProjectId === projectId)
    store().setGroups(groups);
  return groups;
}

/** Stores a list changed here (a reorder, a new group); loads begun before it no longer land. */
export function putBlueprints(blueprints: Blueprint[]): void {
  gate.begin("blueprints");
  store().setBlueprints(blueprints);
}

export function putGroups(groups: BpGroup[]): void {
  gate.begin("groups");
  store().setGroups(groups);
}

/**
 * Reloads one Blueprint's functions and puts them in place of its old entries; with `wanted`,
 * only when it accepts the fresh list.
 */
export async function mergeFunctions(
  blueprintId: string,
  wanted: (fresh: BpFunction[]) => boolean = () => true,
): Promise<BpFunction[]> {
  const projectId = store().activeProjectId;
  const key = functionsOf(blueprintId);
  const ticket = gate.begin(key);
  const fresh = await listFunctions(blueprintId);
  if (
    wanted(fresh) &&
    gate.isLatest(key, ticket) &&
    gate.latest(ALL_FUNCTIONS) < ticket &&
    store().activeProjectId === projectId
  ) {
    const others = store().functions.filter(
      (f) => f.blueprint_id !== blueprintId,
    );
    store().setFunctions([...others, ...fresh]);
  }
  return fresh;
}

/** Reloads the functions beside one whose graph changed here, so every count shown is the stored one. */
export async function reloadFunctionsBeside(functionId: string): Promise<void> {
  const blueprintId = store().functions.find(
    (f) => f.id === functionId,
  )?.blueprint_id;
  if (blueprintId !== undefined) await mergeFunctions(blueprintId);
}

/** Puts a Blueprint's functions, listed here, in place of its old entries; earlier loads of them no longer land. */
export function putFunctions(blueprintId: string, fresh: BpFunction[]): void {
  gate.begin(functionsOf(blueprintId));
  const others = store().functions.filter(
    (f) => f.blueprint_id !== blueprintId,
  );
  store().setFunctions([...others, ...fresh]);
}

/**
 * Replaces the whole functions list with those of the given Blueprints, listed all at once or
 * one after another. A Blueprint reloaded on its own after this request began keeps its newer
 * entries.
 */
export async function replaceFunctions(
  blueprintIds: readonly string[],
  oneByOne: boolean,
): Promise<BpFunction[]> {
  const projectId = store().activeProjectId;
  const ticket = gate.begin(ALL_FUNCTIONS);
  const listAll = async () => {
    if (!oneByOne)
      return Promise.all(blueprintIds.map((id) => listFunctions(id)));
    const lists: BpFunction[][] = [];
    for (const id of blueprintIds) lists.push(await listFunctions(id));
    return lists;
  };
  const lists = await marked(
    "functions",
    listAll(),
    () =>
      gate.isLatest(ALL_FUNCTIONS, ticket) &&
      store().activeProjectId === projectId,
  );
  const listed = lists.flat();
  if (
    !gate.isLatest(ALL_FUNCTIONS, ticket) ||
    store().activeProjectId !== projectId
  )
    return listed;
  const newer = (blueprintId: string) =>
    gate.latest(functionsOf(blueprintId)) > ticket;
  store().setFunctions([
    ...listed.filter((f) => !newer(f.blueprint_id)),
    ...store().functions.filter((f) => newer(f.blueprint_id)),
  ]);
  return listed;
}
