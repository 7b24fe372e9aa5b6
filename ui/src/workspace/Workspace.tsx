import type { ReactNode } from "react";
import { HomeView } from "../shell/HomeView";
import { useAppStore, type RailSection } from "../store";
import { FunctionWorkspace } from "./FunctionWorkspace";
import { SectionFrame } from "./SectionFrame";
import { CardsSlot } from "./slots/CardsSlot";
import { CppSlot } from "./slots/CppSlot";
import { DependencyMapSlot } from "./slots/DependencyMapSlot";
import { DesignsSlot } from "./slots/DesignsSlot";
import { SnapshotSlot } from "./slots/SnapshotSlot";
import { useFindBox } from "./useFindBox";
import "./workspace.css";

const SECTION_TITLES: Partial<Record<RailSection, string>> = {
  snapshot: "Project Snapshot",
  graph: "Dependency Map",
  cpp: "C++",
  designs: "Designs",
  cards: "Cards",
};

function sectionView(section: RailSection, query: string | null): ReactNode {
  switch (section) {
    case "snapshot":
      return <SnapshotSlot query={query} />;
    case "graph":
      return <DependencyMapSlot query={query} />;
    case "cpp":
      return <CppSlot query={query} />;
    case "designs":
      return <DesignsSlot query={query} />;
    case "cards":
      return <CardsSlot query={query} />;
    default:
      return null;
  }
}

/** The main area: Home, a project view of the rail, or the function workspace. */
export function Workspace() {
  const section = useAppStore((s) => s.activeRailSection);
  const find = useFindBox();
  if (section === "home") return <HomeView />;
  const title = SECTION_TITLES[section];
  if (!title) return <FunctionWorkspace find={find} />;
  return (
    <SectionFrame title={title} find={find}>
      {sectionView(section, find.open ? find.query : null)}
    </SectionFrame>
  );
}
