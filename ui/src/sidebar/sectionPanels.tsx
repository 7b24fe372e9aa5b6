// The sidebar's panel for each rail section; a section without a panel shows nothing.
import type { ComponentType } from "react";
import type { RailSection } from "../store";
import { CppClassesPanel } from "../cpp/CppClassesPanel";
import { SidebarCardList } from "../planning/SidebarCardList";
import { SidebarDesignList } from "../planning/SidebarDesignList";
import { DependencyList } from "../project-views/DependencyList";
import { ProjectSnapshot } from "../project-views/ProjectSnapshot";
import { BlueprintTree } from "./BlueprintTree";

const SECTION_PANELS: Partial<Record<RailSection, ComponentType>> = {
  blueprints: BlueprintTree,
  cards: SidebarCardList,
  designs: SidebarDesignList,
  snapshot: ProjectSnapshot,
  graph: DependencyList,
  cpp: CppClassesPanel,
};

export function SectionPanel({ section }: { section: RailSection }) {
  const Panel = SECTION_PANELS[section];
  return Panel ? <Panel /> : null;
}
