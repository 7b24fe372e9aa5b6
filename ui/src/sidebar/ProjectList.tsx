import { useAppStore } from "../store";
import { useProjectListHeight } from "./projectListHeight";
import { useSidebarUi } from "./sidebarUi";
import { Isolated } from "../shared/Isolated";

export function ProjectList() {
  const projects = useAppStore((s) => s.projects);
  const load = useAppStore((s) => s.projectsLoad);
  const activeProjectId = useAppStore((s) => s.activeProjectId);
  const setActiveProject = useAppStore((s) => s.setActiveProject);
  const { setOverlay } = useSidebarUi();
  const [height, startResize] = useProjectListHeight();

  return (
    <>
      <ul
        aria-label="Projects"
        style={{ height }}
        className="shrink-0 overflow-y-auto px-1.5"
      >
        {load.state === "loading" && (
          <li className="px-2 py-1 tx-sm text-fg3">Loading projects…</li>
        )}
        {load.state === "failed" && (
          <li role="alert" className="px-2 py-1 tx-sm text-red">
            The projects cannot be read: {load.why}
          </li>
        )}
        {load.state === "loaded" && projects.length === 0 && (
          <li className="px-2 py-1 tx-sm text-fg3">No projects yet</li>
        )}
        {projects.map((p) => (
          <li key={p.id}>
            <button
              type="button"
              aria-current={p.id === activeProjectId ? "true" : undefined}
              onClick={() => {
                if (p.id !== activeProjectId) setActiveProject(p.id);
              }}
              onContextMenu={(e) => {
                e.preventDefault();
                setOverlay({
                  kind: "menu",
                  target: {
                    x: e.clientX,
                    y: e.clientY,
                    kind: "project",
                    id: p.id,
                    name: p.name,
                  },
                });
              }}
              className={`flex w-full rounded-md px-2 py-1 text-left tx-base ${
                p.id === activeProjectId
                  ? "bg-bg3 text-accent"
                  : "text-fg2 hover:bg-bg3 hover:text-fg"
              }`}
            >
              <Isolated text={p.name} cut />
            </button>
          </li>
        ))}
      </ul>
      <div
        role="separator"
        aria-orientation="horizontal"
        title="Drag to resize"
        onMouseDown={startResize}
        className="h-1 shrink-0 cursor-row-resize border-b border-border hover:bg-accent/40"
      />
    </>
  );
}
