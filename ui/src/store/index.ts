export { useAppStore, RAIL_SECTIONS } from "./appStore";
export type {
  AppState,
  CardKindFilter,
  ExportStatus,
  ExportWork,
  NavEntry,
  NewCardPrefill,
  RailSection,
  WorkspaceTab,
} from "./appStore";
export { readStored, writeStored, removeStored } from "./storage";
export { loadRecentFunctions, recordRecentFunction, recentKey } from "./recent";
export type { RecentFunction } from "./recent";
export { saveLastSelection, loadLastSelection } from "./lastSelection";
export { sharedUiFlags } from "./sharedUiFlags";
