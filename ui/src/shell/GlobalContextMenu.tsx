import { useEffect, useState } from "react";
import { sharedUiFlags, useAppStore } from "../store";
import { goBack, goForward } from "./navigation";

const MENU_SIZE = 160;

interface MenuState {
  x: number;
  y: number;
  hasSelection: boolean;
}

// Components with menus of their own, and text inputs, keep the right-click to themselves.
function keepsOwnMenu(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  return target.closest("input, textarea, [data-context-menu]") !== null;
}

function MenuItem({
  label,
  hint,
  disabled = false,
  onChoose,
}: {
  label: string;
  hint: string;
  disabled?: boolean;
  onChoose: () => void;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      disabled={disabled}
      onClick={onChoose}
      className="flex w-full items-center justify-between gap-6 px-3 py-1.5 text-left tx-base text-fg enabled:hover:bg-bg3 disabled:text-fg3"
    >
      <span>{label}</span>
      <span className="tx-xs text-fg3">{hint}</span>
    </button>
  );
}

export function GlobalContextMenu() {
  const [menu, setMenu] = useState<MenuState | null>(null);
  const canGoBack = useAppStore((s) => s.navBack.length >= 2);
  const canGoForward = useAppStore((s) => s.navForward.length > 0);

  useEffect(() => {
    const onContextMenu = (e: MouseEvent) => {
      if (sharedUiFlags.suppressNextContextMenu) {
        sharedUiFlags.suppressNextContextMenu = false;
        e.preventDefault();
        return;
      }
      if (keepsOwnMenu(e.target)) return;
      e.preventDefault();
      setMenu({
        x: Math.min(e.clientX, window.innerWidth - MENU_SIZE),
        y: Math.min(e.clientY, window.innerHeight - MENU_SIZE),
        hasSelection: (window.getSelection()?.toString() ?? "") !== "",
      });
    };
    document.addEventListener("contextmenu", onContextMenu, true);
    return () =>
      document.removeEventListener("contextmenu", onContextMenu, true);
  }, []);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    window.addEventListener("click", close);
    window.addEventListener("keydown", close);
    return () => {
      window.removeEventListener("click", close);
      window.removeEventListener("keydown", close);
    };
  }, [menu]);

  if (!menu) return null;
  const choose = (action: () => void) => () => {
    setMenu(null);
    action();
  };

  return (
    <div
      role="menu"
      className="fixed z-[10000] min-w-[160px] rounded-md border border-border2 bg-bg2 py-1 shadow-[0_8px_24px_rgba(0,0,0,0.45)]"
      style={{ left: menu.x, top: menu.y }}
      // Keep the text selection for Copy, and keep clicks inside from closing the menu first.
      onMouseDown={(e) => e.preventDefault()}
      onClick={(e) => e.stopPropagation()}
    >
      <MenuItem
        label="Back"
        hint="Alt+←"
        disabled={!canGoBack}
        onChoose={choose(goBack)}
      />
      <MenuItem
        label="Forward"
        hint="Alt+→"
        disabled={!canGoForward}
        onChoose={choose(goForward)}
      />
      <div className="my-1 h-px bg-border" />
      <MenuItem
        label="Refresh"
        hint="Ctrl+R"
        onChoose={choose(() => window.location.reload())}
      />
      <div className="my-1 h-px bg-border" />
      <MenuItem
        label="Copy"
        hint="Ctrl+C"
        disabled={!menu.hasSelection}
        onChoose={choose(() => document.execCommand("copy"))}
      />
    </div>
  );
}
