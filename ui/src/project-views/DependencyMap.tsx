import { useMemo, useState, type MouseEvent as ReactMouseEvent } from "react";
import { useAppStore } from "../store";
import { DependencyCanvas } from "./DependencyCanvas";
import {
  layoutDependencyGraph,
  type DependencyLayout,
} from "./dependencyLayout";
import { DependencySidePanel } from "./DependencySidePanel";
import { useDependencies, useLiveBlueprints } from "./useDependencies";
import { SIDE_DEFAULT, sideWidth } from "./viewport";
import { LoadNote, NoProject } from "../shared/LoadNote";

const NO_LAYOUT: DependencyLayout = { nodes: [], edges: [] };

function useSideWidth() {
  const [width, setWidth] = useState(SIDE_DEFAULT);
  const startDrag = (e: ReactMouseEvent) => {
    e.preventDefault();
    const x0 = e.clientX;
    const w0 = width;
    const move = (m: MouseEvent) => setWidth(sideWidth(w0, m.clientX - x0));
    const up = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };
  return { width, startDrag };
}

/** The Dependency Map section: the project's Blueprints with arrows from caller to callee. */
export function DependencyMap({ searchQuery }: { searchQuery?: string }) {
  const { projectId, entries, load, pending, reload } = useDependencies();
  const blueprintsLoad = useAppStore((s) => s.blueprintsLoad);
  const live = useLiveBlueprints();
  const activeId = useAppStore((s) => s.activeBlueprintId);
  // Boxes drawn without their arrows and counts would read as unconnected: none until known.
  const layout = useMemo(
    () => (entries ? layoutDependencyGraph(live, entries) : NO_LAYOUT),
    [live, entries],
  );
  const side = useSideWidth();
  const active = live.find((b) => b.id === activeId);
  const activeNode = layout.nodes.find((n) => n.id === activeId);

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex h-9 shrink-0 items-center gap-3 border-b border-border px-3 tx-sm">
        <span className="font-semibold text-fg">Blueprint Dependency Map</span>
        <LoadNote load={load} what="The dependencies" className="truncate" />
        {load.state === "loaded" && entries && entries.length > 0 && (
          <span className="text-fg3">
            {entries.length} cross-blueprint call
            {entries.length === 1 ? "" : "s"}
          </span>
        )}
        <button
          type="button"
          disabled={pending}
          onClick={reload}
          className="ml-auto rounded border border-border px-2 py-0.5 text-fg2 hover:text-fg disabled:opacity-50"
        >
          {pending ? "Scanning…" : "↻ Refresh"}
        </button>
      </div>
      <div className="flex min-h-0 flex-1">
        <DependencyCanvas
          projectId={projectId}
          layout={layout}
          activeId={activeId}
          empty={
            projectId === null ? (
              <NoProject text="No blueprints" className="" />
            ) : blueprintsLoad.state !== "loaded" ? (
              <LoadNote
                load={blueprintsLoad}
                what="The blueprints"
                className=""
              />
            ) : entries === undefined ? null : (
              "No blueprints"
            )
          }
          query={searchQuery}
          onSelect={(id) => useAppStore.getState().setActiveBlueprint(id)}
        />
        <aside
          aria-label="Connections"
          className="relative shrink-0 overflow-y-auto border-l border-border bg-bg"
          style={{ width: side.width }}
        >
          <div
            title="Drag to resize"
            onMouseDown={side.startDrag}
            className="absolute top-0 bottom-0 left-0 w-1 cursor-col-resize hover:bg-accent/40"
          />
          <DependencySidePanel
            blueprint={active}
            node={activeNode}
            entries={entries}
            live={live}
          />
        </aside>
      </div>
    </div>
  );
}
