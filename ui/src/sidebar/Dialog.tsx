import { useId, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { closeOnBackdrop } from "../shared/backdrop";

/** A dialog centred over a dimmed page; a press on the dimmed area closes it. */
export function Dialog({
  title,
  onClose,
  children,
}: {
  title: ReactNode;
  onClose: () => void;
  children: ReactNode;
}) {
  const titleId = useId();
  return createPortal(
    <div
      data-context-menu="true"
      onMouseDown={closeOnBackdrop(onClose)}
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="flex max-h-[80vh] w-80 flex-col gap-3 rounded-lg border border-border2 bg-bg2 p-4 shadow-xl"
      >
        <h2 id={titleId} className="tx-lg font-semibold text-fg">
          {title}
        </h2>
        {children}
      </div>
    </div>,
    document.body,
  );
}

export function DialogButton({
  label,
  kind = "plain",
  onClick,
}: {
  label: string;
  kind?: "plain" | "primary" | "danger";
  onClick: () => void;
}) {
  const look = {
    plain: "border-border2 bg-bg3 text-fg hover:bg-bg4",
    primary: "border-accent bg-accent/15 text-accent hover:bg-accent/25",
    danger: "border-red bg-red/15 text-red hover:bg-red/25",
  }[kind];
  return (
    <button
      type="button"
      onClick={onClick}
      className={`rounded-md border px-3 py-1 tx-sm ${look}`}
    >
      {label}
    </button>
  );
}

export function DialogButtons({ children }: { children: ReactNode }) {
  return <div className="flex justify-end gap-2">{children}</div>;
}

export const inputClass =
  "w-full rounded-md border border-border2 bg-bg3 px-2 py-1 tx-base text-fg outline-none focus:border-accent";

/** The dialog's own line for a failed action. */
export function DialogError({ text }: { text: string | null }) {
  if (text === null) return null;
  return (
    <p role="alert" className="tx-sm break-words text-red">
      {text}
    </p>
  );
}
