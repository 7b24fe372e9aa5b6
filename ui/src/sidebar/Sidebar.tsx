import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { listen } from "../api";
import {
  saveLastSelection,
  selectAnswering,
  useAppStore,
  type ListLoad,
} from "../store";
import {
  activateProject,
  onBlueprintReceived,
  onFunctionsChanged,
  refresh,
  restoreSelection,
} from "./catalogFlows";
import { createProjectNamed } from "./catalogActions";
import { InlineCreate } from "./InlineCreate";
import { PlusIcon, ReloadIcon } from "../shared/icons";
import { ProjectList } from "./ProjectList";
import { SectionPanel } from "./sectionPanels";
import { SidebarOverlays } from "./SidebarOverlays";
import { useSidebarKeys } from "./sidebarKeys";
import { logFailure, SidebarContext, type Overlay } from "./sidebarUi";
import { TreeState } from "./treeState";
import { Isolated } from "../shared/Isolated";
import { useEventsMissed } from "../shared/useLoad";

function HeaderButton({
  title,
  onClick,
  children,
}: {
  title: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={onClick}
      className="flex h-6 w-6 items-center justify-center rounded text-fg3 hover:bg-bg3 hover:text-fg"
    >
      {children}
    </button>
  );
}

function useCatalogSync(tree: TreeState) {
  const activeProjectId = useAppStore((s) => s.activeProjectId);
  const activeFunctionId = useAppStore((s) => s.activeFunctionId);
  const reachable = useAppStore(selectAnswering);
  const restore = useRef({ started: false });
  const wasReachable = useRef(reachable);

  useEffect(() => {
    restoreSelection(tree, restore.current).catch(logFailure());
    const unlisten = [
      listen("functions-changed", (payload) =>
        onFunctionsChanged(payload, tree).catch(logFailure()),
      ),
      listen("blueprint-received", (payload) =>
        onBlueprintReceived(payload, tree).catch(logFailure()),
      ),
    ];
    return () => {
      for (const u of unlisten) void u.then((stop) => stop());
    };
  }, [tree]);

  useEffect(() => {
    if (activeProjectId !== null)
      activateProject(activeProjectId, tree).catch(logFailure());
  }, [activeProjectId, tree]);

  // Back after the program could not be reached: what failed to load meanwhile loads again.
  useEffect(() => {
    if (reachable && !wasReachable.current)
      (restore.current.started
        ? refresh(tree)
        : restoreSelection(tree, restore.current)
      ).catch(logFailure());
    wasReachable.current = reachable;
  }, [reachable, tree]);

  // Posts the stream may have missed: what they change loads again.
  useEventsMissed(() => {
    if (restore.current.started) refresh(tree).catch(logFailure());
  });

  useEffect(() => {
    if (restore.current.started)
      saveLastSelection(activeProjectId, activeFunctionId);
  }, [activeProjectId, activeFunctionId]);
}

// The header without an active project: "No project" only once the list says so.
const PROJECTS_HEADER: Record<ListLoad["state"], string> = {
  loading: "Loading…",
  loaded: "No project",
  failed: "Projects cannot be read",
};

/** The catalogue browser in the left column. */
export function Sidebar() {
  const [tree] = useState(() => new TreeState());
  const [overlay, setOverlay] = useState<Overlay | null>(null);
  const [projectInputShown, setProjectInputShown] = useState(false);
  const [blueprintInputShown, setBlueprintInputShown] = useState(false);
  const projectName = useAppStore(
    (s) => s.projects.find((p) => p.id === s.activeProjectId)?.name,
  );
  const projectsLoad = useAppStore((s) => s.projectsLoad.state);
  const listOpen = useAppStore((s) => !s.projectListCollapsed);
  const section = useAppStore((s) => s.activeRailSection);
  useCatalogSync(tree);
  const ui = useMemo(
    () => ({
      tree,
      overlay,
      setOverlay,
      blueprintInputShown,
      setBlueprintInputShown,
    }),
    [tree, overlay, blueprintInputShown],
  );
  useSidebarKeys(ui);

  const createProject = (text: string) =>
    createProjectNamed(text).then((created) => {
      if (created) setProjectInputShown(false);
      return created;
    });

  return (
    <SidebarContext value={ui}>
      <div data-context-menu="true" className="flex h-full flex-col">
        <header className="flex shrink-0 items-center gap-1 px-3 pt-2.5 pb-1.5">
          {projectName === undefined ? (
            <span className="min-w-0 flex-1 truncate tx-md font-semibold text-fg">
              {PROJECTS_HEADER[projectsLoad]}
            </span>
          ) : (
            <Isolated
              text={projectName}
              cut
              className="flex-1 tx-md font-semibold text-fg"
            />
          )}
          <HeaderButton
            title="New project"
            onClick={() => setProjectInputShown((shown) => !shown)}
          >
            <PlusIcon />
          </HeaderButton>
          <HeaderButton
            title="Refresh"
            onClick={() => refresh(tree).catch(logFailure("Refresh failed:"))}
          >
            <ReloadIcon />
          </HeaderButton>
        </header>
        {projectInputShown && (
          <InlineCreate
            draftKey="new-project"
            placeholder="Project name…"
            onCreate={createProject}
            onHide={() => setProjectInputShown(false)}
          />
        )}
        {listOpen && <ProjectList />}
        <div className="flex min-h-0 flex-1 flex-col">
          <SectionPanel section={section} />
        </div>
        <SidebarOverlays />
      </div>
    </SidebarContext>
  );
}
