import type { RailSection } from "../store";

export interface RailSectionInfo {
  id: RailSection;
  tooltip: string;
  /** The section's name as its main area shows it. */
  title: string;
}

/** The rail's sections in rail order. Ctrl+1..6 follow this order after "home". */
export const RAIL_SECTION_INFO: RailSectionInfo[] = [
  { id: "home", tooltip: "Home", title: "Home" },
  { id: "blueprints", tooltip: "Blueprints (Ctrl+1)", title: "Blueprints" },
  { id: "cards", tooltip: "Cards (Ctrl+2)", title: "Cards" },
  { id: "designs", tooltip: "Designs (Ctrl+3)", title: "Designs" },
  { id: "cpp", tooltip: "C++ (Ctrl+4)", title: "C++" },
  {
    id: "snapshot",
    tooltip: "Project Snapshot (Ctrl+5)",
    title: "Project Snapshot",
  },
  { id: "graph", tooltip: "Dependency Map (Ctrl+6)", title: "Dependency Map" },
];

export const SHORTCUT_SECTIONS: RailSection[] = RAIL_SECTION_INFO.map(
  (s) => s.id,
).filter((id) => id !== "home");
