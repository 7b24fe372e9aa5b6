import { useState, type ReactNode } from "react";
import { failureText } from "../shared/failure";
import { Isolated } from "../shared/Isolated";
import { closeOnBackdrop } from "../shared/backdrop";

/** A panel of the given width over a dimmed backdrop; a click on the backdrop closes it (see closeOnBackdrop). */
export function Modal({
  label,
  width,
  onClose,
  children,
}: {
  label: string;
  width: number;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <div
      className="fixed inset-0 z-[1000] flex items-center justify-center bg-black/60"
      onClick={closeOnBackdrop(onClose)}
      data-context-menu=""
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={label}
        style={{ width }}
        className="max-h-[90vh] max-w-[95vw] overflow-y-auto rounded-lg border border-border2 bg-bg2 p-4 shadow-[0_8px_32px_rgba(0,0,0,0.5)]"
      >
        {children}
      </div>
    </div>
  );
}

export function ModalHeader({
  title,
  onClose,
}: {
  title: string;
  onClose: () => void;
}) {
  return (
    <div className="mb-3 flex items-center justify-between">
      <h2 className="tx-lg font-semibold text-fg">{title}</h2>
      <button
        type="button"
        aria-label="Close"
        onClick={onClose}
        className="rounded px-1.5 tx-md text-fg3 hover:bg-bg3 hover:text-fg"
      >
        ✕
      </button>
    </div>
  );
}

/**
 * "Delete Card?" and "Delete Design?": a question with Cancel and a red Delete. A delete that
 * fails keeps the question open with the reason under it.
 */
export function ConfirmDelete({
  title,
  message,
  onCancel,
  onConfirm,
}: {
  title: string;
  /** Names inside it come in their own isolate, so their direction marks stay inside. */
  message: ReactNode;
  onCancel: () => void;
  onConfirm: () => Promise<void>;
}) {
  const [error, setError] = useState<string | null>(null);
  const confirm = () =>
    onConfirm().catch((err: unknown) => {
      console.error(err);
      setError(failureText(err, { action: "Could not delete" }));
    });
  return (
    <Modal label={title} width={360} onClose={onCancel}>
      <ModalHeader title={title} onClose={onCancel} />
      <p className="mb-4 tx-base break-words text-fg2">{message}</p>
      {error && <ErrorLine text={error} />}
      <div className="flex justify-end gap-2">
        <button type="button" onClick={onCancel} className={BUTTON}>
          Cancel
        </button>
        <button
          type="button"
          onClick={() => void confirm()}
          className="rounded-md bg-red-600 px-3 py-1.5 tx-base font-medium text-white hover:bg-red-500"
        >
          Delete
        </button>
      </div>
    </Modal>
  );
}

/** A dialog's own line for the failure of its action. */
export function ErrorLine({ text }: { text: string }) {
  return (
    <p role="alert" className="mb-3 tx-sm break-words text-red">
      <Isolated text={text} />
    </p>
  );
}

export const BUTTON =
  "rounded-md border border-border2 bg-bg3 px-3 py-1.5 tx-base text-fg hover:bg-bg4 disabled:opacity-50";
export const PRIMARY_BUTTON =
  "rounded-md bg-accent px-3 py-1.5 tx-base font-medium text-bg hover:opacity-90 disabled:opacity-40";
export const INPUT =
  "w-full rounded-md border border-border2 bg-bg3 px-2 py-1.5 tx-base text-fg outline-none placeholder:text-fg3 focus:border-accent";
