import type { MouseEvent } from "react";
import { dialogHoldsText } from "../store";

/**
 * A press on a dialog's own backdrop closes it, unless a dialog holds typed text: a stray click
 * must not drop it, so only the dialog's Cancel, ✕ and Escape end that one.
 */
export const closeOnBackdrop = (close: () => void) => (e: MouseEvent) => {
  if (e.target === e.currentTarget && !dialogHoldsText()) close();
};

/** Whether a dialog that takes the page's input is open (the quick-open palette is none). */
export const modalDialogOpen = () =>
  document.querySelector('[role="dialog"][aria-modal="true"]') !== null;
