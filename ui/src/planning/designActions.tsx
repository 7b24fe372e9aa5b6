import { useState, type MouseEvent, type ReactNode } from "react";
import { deleteDesign, updateDesign } from "../api";
import type { Design } from "../types/planning";
import { ConfirmDelete } from "./Modal";
import { MenuItem, MenuSeparator, PopupMenu } from "./PopupMenu";

/**
 * Rename and delete of a design row, shared by the Designs view and the sidebar list: the row
 * menu, the rename box's commit and the delete confirmation. Each reloads the caller's list.
 */
export function useDesignRowActions(
  designs: Design[],
  reload: () => Promise<void>,
  menuWidth: { minWidth?: number; maxWidth?: number },
) {
  const [menu, setMenu] = useState<{ x: number; y: number; id: string } | null>(
    null,
  );
  const [renameId, setRenameId] = useState<string | null>(null);
  const [deleteId, setDeleteId] = useState<string | null>(null);

  const openMenu = (e: MouseEvent, design: Design) => {
    e.preventDefault();
    setMenu({ x: e.clientX, y: e.clientY, id: design.id });
  };

  const rename = async (id: string, text: string) => {
    const title = text.trim();
    if (title !== "") await updateDesign(id, { title });
    setRenameId(null);
    await reload();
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
          message={`"${deleting.title}" and all its steps will be permanently deleted.`}
          onCancel={() => setDeleteId(null)}
          onConfirm={() =>
            deleteDesign(deleting.id)
              .then(() => {
                setDeleteId(null);
                return reload();
              })
              .catch(console.error)
          }
        />
      )}
    </>
  );

  return { renameId, setRenameId, setDeleteId, openMenu, rename, overlays };
}
