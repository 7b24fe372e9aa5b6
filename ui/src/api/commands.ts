// One thin wrapper per back-end command that the page calls: the command's name and its
// argument keys live here, nowhere else. Failures reach the caller unchanged.
import { invoke } from "./bridge";
import type { Project } from "../types/project";
import type {
  Blueprint,
  BlueprintDependency,
  BpFunction,
  BpGroup,
  CreateGroupInput,
  UpdateGroupInput,
  WidgetTreeAnswer,
} from "../types/catalog";
import type {
  ApplyEdge,
  ApplyNode,
  BglCacheEntry,
  FunctionGraph,
  LocalVariableGroup,
  ResolvedNode,
  SignatureMatch,
  Variable,
} from "../types/graph";
import type { SendResult, SendToUe5Input, ServerConfig } from "../types/plugin";
import type {
  Card,
  CreateCardInput,
  CreateComponentInput,
  CreateDesignInput,
  CreateStepInput,
  Design,
  DesignComponent,
  DesignFull,
  DesignStep,
  UpdateCardInput,
  UpdateComponentInput,
  UpdateDesignInput,
  UpdateStepInput,
} from "../types/planning";
import type {
  CppClass,
  CppClassFull,
  ParsedCppFile,
  ParsedMethod,
} from "../types/cpp";

// Projects
export const listProjects = () => invoke<Project[]>("list_projects");
export const createProject = (name: string, directory: string) =>
  invoke<Project>("create_project", { input: { name, directory } });
export const renameProject = (id: string, name: string) =>
  invoke<null>("rename_project", { id, name });
export const deleteProject = (id: string) =>
  invoke<null>("delete_project", { id });

// Blueprints
export const listBlueprints = (projectId: string) =>
  invoke<Blueprint[]>("list_blueprints", { projectId });
export const createBlueprint = (
  project_id: string,
  name: string,
  bp_class: string | null = null,
  ue_path: string | null = null,
) =>
  invoke<Blueprint>("create_blueprint", {
    input: { project_id, name, bp_class, ue_path },
  });
export const deleteBlueprint = (id: string) =>
  invoke<null>("delete_blueprint", { id });
export const setBlueprintCompleted = (id: string, completed: boolean) =>
  invoke<null>("set_blueprint_completed", { id, completed });
export const reorderBlueprints = (ids: string[]) =>
  invoke<null>("reorder_blueprints", { ids });
export const renameBlueprint = (id: string, name: string) =>
  invoke<null>("rename_blueprint", { id, name });

// Groups
export const listGroups = (projectId: string) =>
  invoke<BpGroup[]>("list_groups", { projectId });
export const createGroup = (input: CreateGroupInput) =>
  invoke<BpGroup>("create_group", { input });
export const updateGroup = (input: UpdateGroupInput) =>
  invoke<null>("update_group", { input });
export const deleteGroup = (id: string) => invoke<null>("delete_group", { id });
export const assignBlueprintGroup = (
  blueprintId: string,
  groupId: string | null,
) => invoke<null>("assign_blueprint_group", { blueprintId, groupId });
export const reorderGroups = (ids: string[]) =>
  invoke<null>("reorder_groups", { ids });

// Functions
export const listFunctions = (blueprintId: string) =>
  invoke<BpFunction[]>("list_functions", { blueprintId });
export const createFunction = (
  blueprint_id: string,
  name: string,
  is_event = false,
) =>
  invoke<BpFunction>("create_function", {
    input: { blueprint_id, name, is_event },
  });
export const deleteFunction = (id: string) =>
  invoke<null>("delete_function", { id });
export const moveFunction = (functionId: string, targetBlueprintId: string) =>
  invoke<null>("move_function", { functionId, targetBlueprintId });
export const renameFunction = (id: string, name: string) =>
  invoke<null>("rename_function", { id, name });
export const setFunctionCompleted = (id: string, completed: boolean) =>
  invoke<null>("set_function_completed", { id, completed });

// Widget tree, data table, dependencies
export const getBlueprintWidgetTree = (blueprintId: string) =>
  invoke<WidgetTreeAnswer>("get_blueprint_widget_tree", { blueprintId });
export const getBlueprintDataTable = (blueprintId: string) =>
  invoke<unknown>("get_blueprint_data_table", { blueprintId });
export const getBlueprintDependencies = (projectId: string) =>
  invoke<BlueprintDependency[]>("get_blueprint_dependencies", { projectId });

// Graphs, signatures, caches, variables
export const getFunctionGraph = (functionId: string) =>
  invoke<FunctionGraph>("get_function_graph", { functionId });
export const createEdge = (
  function_id: string,
  from_pin_id: string,
  to_pin_id: string,
) =>
  invoke<string>("create_edge", {
    input: { function_id, from_pin_id, to_pin_id },
  });
export const deleteEdge = (edgeId: string) =>
  invoke<null>("delete_edge", { edgeId });
export const resolveNodes = (names: string[]) =>
  invoke<ResolvedNode[]>("resolve_nodes", { names });
export const searchSignatures = (query: string, limit?: number) =>
  invoke<SignatureMatch[]>("search_signatures", { query, limit });
export const getBglCache = (functionId: string) =>
  invoke<BglCacheEntry | null>("get_bgl_cache", { functionId });
export const cachePseudocode = (functionId: string, pseudoText: string) =>
  invoke<null>("cache_pseudocode", { functionId, pseudoText });
export const applyBglToCanvas = (
  function_id: string,
  nodes: ApplyNode[],
  edges: ApplyEdge[],
  bgl_text: string | null = null,
) =>
  invoke<null>("apply_bgl_to_canvas", {
    input: { function_id, nodes, edges, bgl_text },
  });
export const listVariables = (blueprintId: string) =>
  invoke<Variable[]>("list_variables", { blueprintId });
export const listLocalVariables = (blueprintId: string) =>
  invoke<LocalVariableGroup[]>("list_local_variables", { blueprintId });

// Editor plug-in
export const pingUe5Plugin = (port: number) =>
  invoke<boolean>("ping_ue5_plugin", { port });
export const saveServerConfig = (serverPort: number) =>
  invoke<null>("save_server_config", { serverPort });
export const loadServerConfig = () =>
  invoke<ServerConfig>("load_server_config", {});
export const sendFunctionToUe5 = (input: SendToUe5Input) =>
  invoke<SendResult>("send_function_to_ue5", { input });

// Files
export const readTextFile = (path: string) =>
  invoke<string>("read_text_file", { path });

// Cards
export const listCards = (projectId: string) =>
  invoke<Card[]>("list_cards", { projectId });
export const createCard = (input: CreateCardInput) =>
  invoke<Card>("create_card", { input });
/** `baseHashes`: the hashes of changed fields as read, written only while still stored so. */
export const updateCard = (
  id: string,
  input: UpdateCardInput,
  baseHashes?: Record<string, string>,
) =>
  invoke<Card>("update_card", { id, input, ...(baseHashes && { baseHashes }) });
export const deleteCard = (id: string) => invoke<null>("delete_card", { id });
export const reorderCards = (orderedIds: string[]) =>
  invoke<null>("reorder_cards", { orderedIds });

// Designs
export const listDesigns = (projectId: string) =>
  invoke<Design[]>("list_designs", { projectId });
export const createDesign = (input: CreateDesignInput) =>
  invoke<Design>("create_design", { input });
export const updateDesign = (id: string, input: UpdateDesignInput) =>
  invoke<Design>("update_design", { id, input });
export const deleteDesign = (id: string) =>
  invoke<null>("delete_design", { id });
export const getDesignFull = (id: string) =>
  invoke<DesignFull>("get_design_full", { id });
export const createDesignComponent = (input: CreateComponentInput) =>
  invoke<DesignComponent>("create_design_component", { input });
export const updateDesignComponent = (
  id: string,
  input: UpdateComponentInput,
) => invoke<DesignComponent>("update_design_component", { id, input });
export const deleteDesignComponent = (id: string) =>
  invoke<null>("delete_design_component", { id });
export const createDesignStep = (input: CreateStepInput) =>
  invoke<DesignStep>("create_design_step", { input });
export const updateDesignStep = (id: string, input: UpdateStepInput) =>
  invoke<DesignStep>("update_design_step", { id, input });
export const deleteDesignStep = (id: string) =>
  invoke<null>("delete_design_step", { id });

// C++ classes
export const parseCppHeader = (content: string, filePath: string | null) =>
  invoke<ParsedCppFile>("parse_cpp_header", { content, filePath });
export const parseCppImpl = (headerMethods: ParsedMethod[], content: string) =>
  invoke<ParsedMethod[]>("parse_cpp_impl", { headerMethods, content });
export const importCppClass = (
  projectId: string,
  filePath: string,
  parsed: ParsedCppFile,
) => invoke<CppClass>("import_cpp_class", { projectId, filePath, parsed });
export const listCppClasses = (projectId: string) =>
  invoke<CppClass[]>("list_cpp_classes", { projectId });
export const getCppFull = (id: string) =>
  invoke<CppClassFull>("get_cpp_full", { id });
export const resyncCppClass = (id: string, parsed: ParsedCppFile) =>
  invoke<CppClass>("resync_cpp_class", { id, parsed });
export const deleteCppClass = (id: string) =>
  invoke<null>("delete_cpp_class", { id });

// Export
/** Null, or what the export tells of a file of the user's it kept aside. */
export const autoExportFunction = (functionId: string, exportDir: string) =>
  invoke<string | null>("auto_export_function", { functionId, exportDir });

/** A data asset (table, structure, enumeration, ...) rather than a Blueprint with graphs. */
export function isDataAsset(bp: { asset_type?: string | null }): boolean {
  return typeof bp.asset_type === "string" && bp.asset_type !== "";
}
