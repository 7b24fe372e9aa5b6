import { useEffect } from "react";
import { insideProgramWindow } from "../api";
import { flushUnsavedText, hasUnsavedText, useAppStore } from "../store";

/**
 * In a browser, a reload or a closed tab while typed text is not stored yet asks first; the
 * fields written when left start their writes, which finish if the user stays. The program's
 * window has no reload for the user.
 */
export function useUnloadWarning(): void {
  useEffect(() => {
    if (insideProgramWindow()) return;
    const onBeforeUnload = (e: BeforeUnloadEvent) => {
      flushUnsavedText();
      if (!hasUnsavedText(useAppStore.getState().drafts)) return;
      e.preventDefault();
      // Older engines ask only when a text is set.
      e.returnValue = "";
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    return () => window.removeEventListener("beforeunload", onBeforeUnload);
  }, []);
}
