import { create } from "zustand";
import type { Project } from "../types/project";
import type { Blueprint, BpFunction, BpGroup } from "../types/catalog";
import type { NodeTooltipInfo } from "../types/canvas";
import { readStored, writeStored } from "./storage";
import { recordRecentFunction } from "./recent";
import { planningLists, type PlanningLists } from "./planningLists";
import { draftsSlice, type DraftsSlice } from "./unsavedText";

export const RAIL_SECTIONS = [
  "home",
  "blueprints",
  "cards",
  "designs",
  "cpp",
  "snapshot",
  "graph",
] as const;
export type RailSection = (typeof RAIL_SECTIONS)[number];

export type CardKindFilter = "all" | "bug" | "feature" | "note" | "design";
export type WorkspaceTab =
  "canvas" | "bgl" | "pseudo" | "vars" | "datatable" | "designer";

/** A place in the navigation history; keys in this order, compared by their JSON text. */
export interface NavEntry {
  type: "function";
  blueprintId: string;
  functionId: string;
}

export interface NewCardPrefill {
  blueprintId: string | null;
  functionId: string | null;
}

const HISTORY_LIMIT = 10;

/** Where a list loaded from the program stands: its answer awaited, in, or failed and why. */
export type ListLoad =
  { state: "loading" } | { state: "loaded" } | { state: "failed"; why: string };
export type LoadedList = "projects" | "blueprints" | "functions";

const LOADING: ListLoad = { state: "loading" };
const LOADED: ListLoad = { state: "loaded" };

/** A line of the export panel: green when ok, red otherwise. An import that left files out
 * names them in `notes`, shown under the line until the next status. */
export interface ExportStatus {
  text: string;
  ok: boolean;
  notes?: string[];
}

/** The export panel's running work. It lives here rather than in the panel, so that leaving
 * the General tab and coming back cannot start a second export or import beside the first. */
export interface ExportWork {
  busyExport: boolean;
  busyReexport: boolean;
  busyImport: boolean;
  /** How far the pre-export cache fill is, while it runs. */
  exportProgress: string | null;
  exportStatus: ExportStatus | null;
}

export interface AppState extends ExportWork, PlanningLists, DraftsSlice {
  activeProjectId: string | null;
  activeBlueprintId: string | null;
  activeFunctionId: string | null;
  activeCppClassId: string | null;
  cardKindFilter: CardKindFilter;
  activeCardId: string | null;
  detailCardId: string | null;
  openDesignId: string | null;
  newCardTick: number;
  newCardPrefill: NewCardPrefill | null;
  cardRefreshTick: number;
  activeDesignId: string | null;
  /** The browser host refused the page's token: its address is from an earlier start. */
  addressRefused: boolean;
  /** Why the program cannot be reached; null while it answers. */
  unreachable: string | null;
  projects: Project[];
  /** The project list's load, then the active project's Blueprints and functions. */
  projectsLoad: ListLoad;
  blueprintsLoad: ListLoad;
  functionsLoad: ListLoad;
  blueprints: Blueprint[];
  groups: BpGroup[];
  functions: BpFunction[];
  hideCompleted: boolean;
  sidebarCollapsed: boolean;
  projectListCollapsed: boolean;
  chatOpen: boolean;
  settingsOpen: boolean;
  activeTab: WorkspaceTab;
  activeRailSection: RailSection;
  canvasShowIds: boolean;
  /** "bezier" or "step"; another stored text is kept until the first toggle. */
  canvasEdgeStyle: string;
  canvasResetTick: number;
  canvasClearWaypointsTick: number;
  canvasTooltipEnabled: boolean;
  canvasFocusMode: boolean;
  canvasTooltipInfo: NodeTooltipInfo | null;
  /** Counter; each increase makes the open function's views load its graph again. */
  graphRevision: number;
  activeSnapshotBpId: string | null;
  navBack: NavEntry[];
  navForward: NavEntry[];

  navGoBack: () => NavEntry | null;
  navGoForward: () => NavEntry | null;
  setAddressRefused: (refused: boolean) => void;
  setUnreachable: (why: string | null) => void;
  /** Marks a list whose load failed; the list itself stays as it was. */
  failLoad: (list: LoadedList, why: string) => void;
  setProjects: (projects: Project[]) => void;
  setBlueprints: (blueprints: Blueprint[]) => void;
  setGroups: (groups: BpGroup[]) => void;
  setFunctions: (functions: BpFunction[]) => void;
  toggleHideCompleted: () => void;
  setActiveProject: (id: string | null) => void;
  setActiveBlueprint: (id: string | null) => void;
  setActiveFunction: (id: string | null, fromHistory?: boolean) => void;
  setActiveCppClass: (id: string | null) => void;
  setCardKindFilter: (filter: CardKindFilter) => void;
  setActiveCardId: (id: string | null) => void;
  setDetailCardId: (id: string | null) => void;
  setOpenDesignId: (id: string | null) => void;
  setActiveDesign: (id: string | null) => void;
  setActiveTab: (tab: WorkspaceTab) => void;
  setActiveSnapshotBp: (id: string | null) => void;
  triggerNewCard: () => void;
  triggerNewCardWith: (prefill: NewCardPrefill) => void;
  bumpCardRefresh: () => void;
  toggleSidebar: () => void;
  toggleProjectList: () => void;
  toggleChat: () => void;
  toggleSettings: () => void;
  setActiveRailSection: (section: RailSection) => void;
  toggleCanvasShowIds: () => void;
  toggleCanvasEdgeStyle: () => void;
  triggerCanvasReset: () => void;
  triggerClearWaypoints: () => void;
  toggleCanvasTooltip: () => void;
  toggleCanvasFocusMode: () => void;
  showCanvasTooltip: (info: NodeTooltipInfo) => void;
  hideCanvasTooltip: () => void;
  bumpGraphRevision: () => void;
  setExportWork: (work: Partial<ExportWork>) => void;
}

function storedRailSection(): RailSection {
  const stored = readStored("wv_rail_section");
  // An unknown stored section would leave the main area empty.
  return RAIL_SECTIONS.find((s) => s === stored) ?? "blueprints";
}

const sameEntry = (a: NavEntry, b: NavEntry) =>
  JSON.stringify(a) === JSON.stringify(b);
const flag = (value: boolean) => (value ? "true" : "false");

export const useAppStore = create<AppState>()((set, get) => ({
  activeProjectId: null,
  activeBlueprintId: null,
  activeFunctionId: null,
  activeCppClassId: null,
  cardKindFilter: "all",
  activeCardId: null,
  detailCardId: null,
  openDesignId: null,
  newCardTick: 0,
  newCardPrefill: null,
  cardRefreshTick: 0,
  activeDesignId: null,
  addressRefused: false,
  unreachable: null,
  projects: [],
  projectsLoad: LOADING,
  blueprintsLoad: LOADING,
  functionsLoad: LOADING,
  blueprints: [],
  groups: [],
  functions: [],
  hideCompleted: false,
  sidebarCollapsed: false,
  projectListCollapsed: false,
  chatOpen: false,
  settingsOpen: false,
  activeTab: "canvas",
  activeRailSection: storedRailSection(),
  canvasShowIds: readStored("wv_canvas_show_ids") === "true",
  canvasEdgeStyle: readStored("wv_edge_style") ?? "bezier",
  canvasResetTick: 0,
  canvasClearWaypointsTick: 0,
  canvasTooltipEnabled: readStored("wv_canvas_tooltip") !== "false",
  canvasFocusMode: readStored("wv_canvas_focus") === "true",
  canvasTooltipInfo: null,
  graphRevision: 0,
  activeSnapshotBpId: null,
  busyExport: false,
  busyReexport: false,
  busyImport: false,
  exportProgress: null,
  exportStatus: null,
  navBack: [],
  navForward: [],

  navGoBack: () => {
    const { navBack, navForward } = get();
    if (navBack.length < 2) return null;
    const left = navBack[navBack.length - 1];
    const back = navBack.slice(0, -1);
    set({
      navBack: back,
      navForward: [left, ...navForward].slice(0, HISTORY_LIMIT),
    });
    return back[back.length - 1];
  },

  navGoForward: () => {
    const { navBack, navForward } = get();
    if (navForward.length === 0) return null;
    const [next, ...rest] = navForward;
    set({
      navBack: [...navBack, next].slice(-HISTORY_LIMIT),
      navForward: rest,
    });
    return next;
  },

  setAddressRefused: (refused) => {
    if (get().addressRefused !== refused) set({ addressRefused: refused });
  },
  setUnreachable: (why) => {
    if (get().unreachable !== why) set({ unreachable: why });
  },
  failLoad: (list, why) => set({ [`${list}Load`]: { state: "failed", why } }),
  setProjects: (projects) => set({ projects, projectsLoad: LOADED }),
  setBlueprints: (blueprints) => set({ blueprints, blueprintsLoad: LOADED }),
  setGroups: (groups) => set({ groups }),
  setFunctions: (functions) => set({ functions, functionsLoad: LOADED }),
  toggleHideCompleted: () => set((s) => ({ hideCompleted: !s.hideCompleted })),

  setActiveProject: (id) =>
    set({
      activeProjectId: id,
      activeBlueprintId: null,
      activeFunctionId: null,
      blueprints: [],
      groups: [],
      functions: [],
      blueprintsLoad: LOADING,
      functionsLoad: LOADING,
    }),
  setActiveBlueprint: (id) => set({ activeBlueprintId: id }),

  setActiveFunction: (id, fromHistory = false) =>
    set((s) => {
      if (!id) return { activeFunctionId: id };
      const fn = s.functions.find((f) => f.id === id);
      const bp = fn && s.blueprints.find((b) => b.id === fn.blueprint_id);
      if (!fn || !bp || s.activeProjectId === null)
        return { activeFunctionId: id };

      recordRecentFunction(s.activeProjectId, {
        fnId: id,
        fnName: fn.name,
        bpName: bp.name,
        bpId: bp.id,
        ts: Date.now(),
      });
      if (fromHistory) return { activeFunctionId: id };

      const entry: NavEntry = {
        type: "function",
        blueprintId: bp.id,
        functionId: id,
      };
      const last = s.navBack[s.navBack.length - 1];
      if (last && sameEntry(last, entry)) return { activeFunctionId: id };
      return {
        activeFunctionId: id,
        navBack: [...s.navBack, entry].slice(-HISTORY_LIMIT),
        navForward: [],
      };
    }),

  setActiveCppClass: (id) => set({ activeCppClassId: id }),
  setCardKindFilter: (filter) => set({ cardKindFilter: filter }),
  setActiveCardId: (id) => set({ activeCardId: id }),
  setDetailCardId: (id) => set({ detailCardId: id }),
  setOpenDesignId: (id) => set({ openDesignId: id }),
  setActiveDesign: (id) => set({ activeDesignId: id }),
  setActiveTab: (tab) => set({ activeTab: tab }),
  setActiveSnapshotBp: (id) => set({ activeSnapshotBpId: id }),

  triggerNewCard: () =>
    set((s) => ({ newCardTick: s.newCardTick + 1, newCardPrefill: null })),
  triggerNewCardWith: (prefill) =>
    set((s) => ({ newCardTick: s.newCardTick + 1, newCardPrefill: prefill })),
  bumpCardRefresh: () =>
    set((s) => ({ cardRefreshTick: s.cardRefreshTick + 1 })),

  toggleSidebar: () => set((s) => ({ sidebarCollapsed: !s.sidebarCollapsed })),
  toggleProjectList: () =>
    set((s) => ({ projectListCollapsed: !s.projectListCollapsed })),
  toggleChat: () => set((s) => ({ chatOpen: !s.chatOpen })),
  toggleSettings: () => set((s) => ({ settingsOpen: !s.settingsOpen })),

  setActiveRailSection: (section) => {
    writeStored("wv_rail_section", section);
    set({ activeRailSection: section });
  },

  toggleCanvasShowIds: () => {
    const next = !get().canvasShowIds;
    writeStored("wv_canvas_show_ids", flag(next));
    set({ canvasShowIds: next });
  },
  toggleCanvasEdgeStyle: () => {
    const next = get().canvasEdgeStyle === "step" ? "bezier" : "step";
    writeStored("wv_edge_style", next);
    set({ canvasEdgeStyle: next });
  },
  triggerCanvasReset: () =>
    set((s) => ({ canvasResetTick: s.canvasResetTick + 1 })),
  triggerClearWaypoints: () =>
    set((s) => ({ canvasClearWaypointsTick: s.canvasClearWaypointsTick + 1 })),
  toggleCanvasTooltip: () => {
    const next = !get().canvasTooltipEnabled;
    writeStored("wv_canvas_tooltip", flag(next));
    set({ canvasTooltipEnabled: next, canvasTooltipInfo: null });
  },
  toggleCanvasFocusMode: () => {
    const next = !get().canvasFocusMode;
    writeStored("wv_canvas_focus", flag(next));
    set({ canvasFocusMode: next });
  },
  showCanvasTooltip: (info) => set({ canvasTooltipInfo: info }),
  hideCanvasTooltip: () => set({ canvasTooltipInfo: null }),
  bumpGraphRevision: () => set((s) => ({ graphRevision: s.graphRevision + 1 })),
  setExportWork: (work) => set(work),
  ...planningLists(set),
  ...draftsSlice(set),
}));

/** The open function's record, when it is loaded. */
export const selectOpenFunction = (s: AppState): BpFunction | undefined =>
  s.activeFunctionId === null
    ? undefined
    : s.functions.find((f) => f.id === s.activeFunctionId);

/**
 * The open function's own Blueprint, whichever row is selected: what the workspace names and
 * sends must never pair one Blueprint's function with another Blueprint.
 */
export const selectOpenFunctionBlueprint = (
  s: AppState,
): Blueprint | undefined => {
  const fn = selectOpenFunction(s);
  return fn && s.blueprints.find((b) => b.id === fn.blueprint_id);
};

/**
 * Whether the program answers the page's calls: it can be reached and takes the page's token.
 * Views load again what failed meanwhile when it turns true.
 */
export const selectAnswering = (s: AppState): boolean =>
  s.unreachable === null && !s.addressRefused;
