import { flushSync } from "react-dom";
import { useEffect, useRef } from "react";
import { dialogHoldsText } from "../store";
import { isTextField } from "../shared/textField";
import { modalDialogOpen } from "../shared/backdrop";
import type { Overlay, SidebarUi } from "./sidebarUi";

/** Ctrl+O or Cmd+O, also where that key gives the Greek omicron. */
export function isQuickOpenKey(e: {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
}): boolean {
  if (!e.ctrlKey && !e.metaKey) return false;
  return e.key === "o" || e.key === "ο" || e.code === "KeyO";
}

// The New Group dialog and the Move dialog close by their own controls only.
const CLOSED_BY_ESCAPE: ReadonlySet<Overlay["kind"]> = new Set([
  "menu",
  "rename",
  "delete",
  "newFunction",
  "quickOpen",
  "askAi",
]);

/** The sidebar's one window-wide key handler. */
export function useSidebarKeys(ui: SidebarUi): void {
  const current = useRef(ui);
  current.current = ui;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { overlay, setOverlay, setBlueprintInputShown } = current.current;
      if (isQuickOpenKey(e)) {
        e.preventDefault();
        // Not over a dialog, which would take its keys or be replaced by it: the shortcut waits
        // until the dialog is closed.
        if (modalDialogOpen() || dialogHoldsText()) return;
        // Drawn before the next key is handled, so keys typed right after land in its box.
        flushSync(() =>
          setOverlay({ kind: "quickOpen", opened: performance.now() }),
        );
      } else if (e.key === "Escape") {
        if (overlay && CLOSED_BY_ESCAPE.has(overlay.kind)) setOverlay(null);
        // Escape in another text box is that box's; the Blueprint box hides on its own.
        if (!isTextField(e.target)) setBlueprintInputShown(false);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
