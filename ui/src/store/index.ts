export {
  useAppStore,
  RAIL_SECTIONS,
  selectOpenFunction,
  selectOpenFunctionBlueprint,
  selectAnswering,
} from "./appStore";
export type {
  AppState,
  CardKindFilter,
  ExportStatus,
  ExportWork,
  ListLoad,
  LoadedList,
  NavEntry,
  NewCardPrefill,
  RailSection,
  WorkspaceTab,
} from "./appStore";
export { readStored, writeStored, removeStored } from "./storage";
export {
  forgetRecentFunctions,
  loadRecentFunctions,
  recentBlueprintOf,
  recordRecentFunction,
  recentKey,
} from "./recent";
export type { RecentFunction } from "./recent";
export { saveLastSelection, loadLastSelection } from "./lastSelection";
export { sharedUiFlags } from "./sharedUiFlags";
export {
  addUnsavedField,
  dialogHoldsText,
  dialogTexts,
  flushUnsavedText,
  handOnTypedText,
  hasUnsavedText,
} from "./unsavedText";
export type { KeptText, UnsavedField } from "./unsavedText";
