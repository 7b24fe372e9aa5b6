import { useDesignRowActions } from "./designActions";
import { EditBox } from "./EditBox";
import {
  useDesignsLoad,
  useDesignsLoaded,
  useProjectDesigns,
} from "./useDesigns";
import { LoadNote, NoProject } from "../shared/LoadNote";
import { useAppStore } from "../store";
import type { Design } from "../types/planning";
import { VirtualRows } from "../shared/VirtualRows";
import { Isolated } from "../shared/Isolated";

const ROW_HEIGHT = 28;

/** The sidebar's Designs body: the active project's design titles. */
export function SidebarDesignList() {
  const projectId = useAppStore((s) => s.activeProjectId);
  const openDesignId = useAppStore((s) => s.openDesignId);
  const designs = useProjectDesigns(projectId);
  const load = useDesignsLoad(projectId);
  const loaded = useDesignsLoaded(projectId ?? "");

  const { renameId, setRenameId, openMenu, rename, overlays } =
    useDesignRowActions(designs, { minWidth: 160 });

  const open = (design: Design) => {
    if (renameId === design.id) return;
    const store = useAppStore.getState();
    store.setActiveDesign(design.id);
    store.setActiveRailSection("designs");
  };

  const renderRow = (index: number) => {
    const design = designs[index];
    const marked = design.id === openDesignId;
    const renaming = renameId === design.id;
    return (
      <div
        key={design.id}
        role="listitem"
        data-context-menu=""
        style={{ height: ROW_HEIGHT }}
        onClick={() => open(design)}
        onContextMenu={(e) => openMenu(e, design)}
        className={`mx-1.5 flex cursor-pointer items-center gap-2 rounded px-2 tx-base ${
          marked
            ? "bg-accent/15 text-fg"
            : "text-fg2 hover:bg-bg3 hover:text-fg"
        }`}
      >
        {renaming ? (
          <EditBox
            initial={design.title}
            label="Rename design"
            className="w-full rounded border border-accent bg-bg3 px-1.5 py-0.5 tx-base text-fg outline-none"
            onCommit={(text) => rename(design, text)}
            onCancel={() => setRenameId(null)}
          />
        ) : (
          <>
            <Isolated text={design.title} cut className="flex-1" />
            {marked && (
              <span className="h-1.5 w-1.5 shrink-0 rounded-full bg-accent shadow-[0_0_6px_var(--color-accent)]" />
            )}
          </>
        )}
      </div>
    );
  };

  return (
    <div data-context-menu="" className="flex h-full min-h-0 flex-col">
      <h2 className="px-3 pt-2 pb-1.5 font-mono tx-xs font-semibold tracking-[0.15em] text-fg3 uppercase">
        Designs
      </h2>
      {projectId === null ? (
        <NoProject text="No designs yet" />
      ) : (
        <LoadNote load={load} what="The designs" />
      )}
      {!loaded ? null : designs.length === 0 ? (
        <p className="px-3 py-2 tx-sm text-fg3">No designs yet</p>
      ) : (
        <VirtualRows
          count={designs.length}
          rowHeight={ROW_HEIGHT}
          label="Design titles"
          role="list"
          renderRow={renderRow}
        />
      )}
      {overlays}
    </div>
  );
}
