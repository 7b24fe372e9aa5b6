import { useState, type MouseEvent, type ReactNode } from "react";
import { deleteDesign, updateDesign } from "../api";
import { useAppStore } from "../store";
import type { Design } from "../types/planning";
import { useFailureToast } from "../shared/failure";
import { designLists } from "./sharedLists";
import { dropDraftsOf } from "./draftOwner";
import { ConfirmDelete } from "./Modal";
import { MenuItem, MenuSeparator, PopupMenu } from "./PopupMenu";
import { Isolated } from "../shared/Isolated";

/**
 * Rename and delete of a design row, shared by the Designs view and the sidebar list: the row
 * menu, the rename box's commit and the delete confirmation. Each puts its answer into the
 * shared list, so every view of the design shows it; a failed rename keeps its box open.
 */
export function useDesignRowActions(
  designs: Design[],
  menuWidth: { minWidth?: number; maxWidth?: number },
) {
  const failed = useFailureToast();
  const [menu, setMenu] = useState<{ x: number; y: number; id: string } | null>(
    null,
  );
  const [renameId, setRenameId] = useState<string | null>(null);
  const [deleteId, setDeleteId] = useState<string | null>(null);

  const openMenu = (e: MouseEvent, design: Design) => {
    e.preventDefault();
    setMenu({ x: e.clientX, y: e.clientY, id: design.id });
  };

  const rename = async (design: Design, text: string) => {
    const title = text.trim();
    if (title !== "" && title !== design.title) {
      try {
        const stored = await updateDesign(design.id, { title });
        designLists.changed(design.project_id);
        useAppStore.getState().putDesign(stored);
      } catch (err) {
        failed({ action: "Could not rename the design" })(err);
        throw err;
      }
    }
    setRenameId(null);
  };

  const deleting = designs.find((d) => d.id === deleteId);
  const overlays: ReactNode = (
    <>
      {menu && (
        <PopupMenu
          x={menu.x}
          y={menu.y}
          label="Design menu"
          {...menuWidth}
          onClose={() => setMenu(null)}
        >
          <MenuItem
            onChoose={() => {
              setRenameId(menu.id);
              setMenu(null);
            }}
          >
            ✎ Rename
          </MenuItem>
          <MenuSeparator />
          <MenuItem
            color="var(--color-red)"
            onChoose={() => {
              setDeleteId(menu.id);
              setMenu(null);
            }}
          >
            Delete…
          </MenuItem>
        </PopupMenu>
      )}
      {deleting && (
        <ConfirmDelete
          title="Delete Design?"
          message={
            <>
              "<Isolated text={deleting.title} />" and all its steps will be
              permanently deleted.
            </>
          }
          onCancel={() => setDeleteId(null)}
          onConfirm={async () => {
            await deleteDesign(deleting.id);
            designLists.changed(deleting.project_id);
            useAppStore.getState().removeDesign(deleting.id);
            dropDraftsOf("designs", deleting.id);
            setDeleteId(null);
          }}
        />
      )}
    </>
  );

  return { renameId, setRenameId, setDeleteId, openMenu, rename, overlays };
}
