import { AskAI } from "../ai/AskAI";
import { useAppStore } from "../store";
import {
  DeleteDialog,
  MoveDialog,
  NewFunctionDialog,
  NewGroupDialog,
  RenameDialog,
} from "./Dialogs";
import { QuickOpenPalette } from "./QuickOpenPalette";
import { RowMenu } from "./RowMenu";
import { useSidebarUi } from "./sidebarUi";

/** The one open menu, dialog or palette of the sidebar. */
export function SidebarOverlays() {
  const { overlay, setOverlay, tree } = useSidebarUi();
  const functions = useAppStore((s) => s.functions);
  const blueprints = useAppStore((s) => s.blueprints);
  if (!overlay) return null;
  const close = () => setOverlay(null);
  switch (overlay.kind) {
    case "menu":
      return <RowMenu target={overlay.target} setOverlay={setOverlay} />;
    case "rename":
      return <RenameDialog target={overlay.target} onClose={close} />;
    case "delete":
      return <DeleteDialog target={overlay.target} onClose={close} />;
    case "move":
      return (
        <MoveDialog
          functionId={overlay.functionId}
          functionName={overlay.functionName}
          onClose={close}
        />
      );
    case "newFunction":
      return (
        <NewFunctionDialog blueprintId={overlay.blueprintId} onClose={close} />
      );
    case "newGroup":
      return <NewGroupDialog onClose={close} />;
    case "quickOpen":
      return (
        <QuickOpenPalette key={overlay.opened} tree={tree} onClose={close} />
      );
    case "askAi":
      return (
        <AskAI
          target={overlay.target}
          functions={functions}
          blueprints={blueprints}
          onClose={close}
        />
      );
  }
}
