import type { ReactNode } from "react";
import { ADDRESS_REFUSED } from "../api/refusal";
import { failureText } from "../shared/failure";
import { useAppStore, type RailSection } from "../store";
import { RAIL_SECTION_INFO } from "./sections";
import appIcon from "./wirevane.svg";
import {
  BlueprintIcon,
  CardsIcon,
  CppIcon,
  DesignIcon,
  GraphIcon,
  HomeIcon,
  ProjectsIcon,
  SettingsIcon,
  SnapshotIcon,
} from "../shared/icons";

const SECTION_ICONS: Record<RailSection, () => ReactNode> = {
  home: HomeIcon,
  blueprints: BlueprintIcon,
  cards: CardsIcon,
  designs: DesignIcon,
  cpp: CppIcon,
  snapshot: SnapshotIcon,
  graph: GraphIcon,
};

function RailButton({
  label,
  active = false,
  pressed,
  onClick,
  children,
}: {
  label: string;
  active?: boolean;
  pressed?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      aria-pressed={pressed}
      aria-current={active ? "page" : undefined}
      onClick={onClick}
      className={`flex h-9 w-9 items-center justify-center rounded-md ${
        active || pressed
          ? "bg-bg3 text-accent"
          : "text-fg3 hover:bg-bg3 hover:text-fg"
      }`}
    >
      {children}
    </button>
  );
}

// The refusal in the words the failures use, as a sentence of its own.
const refused = failureText(ADDRESS_REFUSED);
const REFUSED_DOT = refused[0].toUpperCase() + refused.slice(1);
// The dot tells whether Wirevane itself answers this page; the plug-in's state is the status bar's.
const ANSWERS = "Wirevane answers";

export function ActivityRail() {
  const section = useAppStore((s) => s.activeRailSection);
  const projectListOpen = useAppStore((s) => !s.projectListCollapsed);
  const setSection = useAppStore((s) => s.setActiveRailSection);
  const toggleProjectList = useAppStore((s) => s.toggleProjectList);
  const toggleSettings = useAppStore((s) => s.toggleSettings);
  // What keeps the page from the program's answers, if anything: the dot says it.
  const cut = useAppStore(
    (s) => s.unreachable ?? (s.addressRefused ? REFUSED_DOT : null),
  );

  return (
    <nav
      aria-label="Sections"
      className="flex w-12 shrink-0 flex-col items-center gap-1 border-r border-border bg-bg2 py-2"
    >
      <img
        src={appIcon}
        alt="Wirevane"
        width={32}
        height={32}
        draggable={false}
        className="mb-1"
      />
      <RailButton
        label="Projects"
        pressed={projectListOpen}
        onClick={toggleProjectList}
      >
        <ProjectsIcon />
      </RailButton>
      <div className="my-1 h-px w-6 bg-border" />
      {RAIL_SECTION_INFO.map(({ id, tooltip }) => {
        const SectionIcon = SECTION_ICONS[id];
        return (
          <RailButton
            key={id}
            label={tooltip}
            active={section === id}
            onClick={() => setSection(id)}
          >
            <SectionIcon />
          </RailButton>
        );
      })}
      <div className="flex-1" />
      <RailButton label="Settings" onClick={toggleSettings}>
        <SettingsIcon />
      </RailButton>
      {cut === null ? (
        <span
          title={ANSWERS}
          className="mt-2 mb-1 h-2 w-2 rounded-full bg-green shadow-[0_0_6px_rgba(74,222,128,0.7)]"
        />
      ) : (
        <span
          role="status"
          title={cut}
          aria-label={cut}
          className="mt-2 mb-1 h-2 w-2 rounded-full bg-red shadow-[0_0_6px_rgba(248,113,113,0.7)]"
        />
      )}
    </nav>
  );
}
