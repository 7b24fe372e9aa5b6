import type { MouseEvent, ReactNode } from "react";
import {
  minimizeWindow,
  startDraggingWindow,
  toggleMaximizeWindow,
} from "../api";
import { closeProgramWindow, usePageClosing } from "./closing";

// The window operations' failures are not reported: there is nothing the user could do.
const quietly = (op: () => Promise<unknown>) => () => void op().catch(() => {});

function WindowButton({
  label,
  onClick,
  danger = false,
  children,
}: {
  label: string;
  onClick: () => void;
  danger?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className={`flex h-8 w-11 items-center justify-center text-fg2 ${
        danger
          ? "hover:bg-[#e81123] hover:text-white"
          : "hover:bg-bg3 hover:text-fg"
      }`}
    >
      <svg
        width="10"
        height="10"
        viewBox="0 0 10 10"
        stroke="currentColor"
        fill="none"
        aria-hidden="true"
      >
        {children}
      </svg>
    </button>
  );
}

export function TitleBar() {
  usePageClosing();
  const onDragStart = (e: MouseEvent) => {
    // The second press of a double-click maximises instead.
    if (e.button === 0 && e.detail === 1)
      void startDraggingWindow().catch(() => {});
  };

  return (
    // Above every dialog's backdrop, and its presses reach no listener of the page's: the window's
    // buttons work while a dialog is open, and a click on them is no click outside the dialog.
    <header
      onMouseDown={(e) => e.stopPropagation()}
      className="relative z-[10000] flex h-8 shrink-0 items-stretch border-b border-border bg-bg2 select-none"
    >
      <div
        className="flex flex-1 items-center px-3 tx-sm font-semibold text-fg2"
        onMouseDown={onDragStart}
        onDoubleClick={quietly(toggleMaximizeWindow)}
      >
        Wirevane
      </div>
      <WindowButton label="Minimize" onClick={quietly(minimizeWindow)}>
        <path d="M0 5.5h10" />
      </WindowButton>
      <WindowButton label="Maximize" onClick={quietly(toggleMaximizeWindow)}>
        <rect x="0.5" y="0.5" width="9" height="9" />
      </WindowButton>
      <WindowButton
        label="Close"
        onClick={() => void closeProgramWindow()}
        danger
      >
        <path d="M0 0l10 10M10 0L0 10" />
      </WindowButton>
    </header>
  );
}
