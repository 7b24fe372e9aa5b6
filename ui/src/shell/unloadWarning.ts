import { useEffect } from "react";
import { insideProgramWindow } from "../api";
import { useAnsweringAgain } from "../shared/useLoad";
import { useFailureToast } from "../shared/failure";
import { writeLeftTexts } from "../planning/leftTexts";
import { flushUnsavedText, hasUnsavedText, useAppStore } from "../store";

/**
 * In a browser, a reload or a closed tab while typed text is not stored yet asks first; the
 * fields written when left start their writes, and what they have not stored when the page goes
 * is kept for its next visit. The program's
 * window has no reload for the user. Leaving the window or tab for another application saves
 * those fields as a click elsewhere does.
 */
export function useUnloadWarning(): void {
  useEffect(() => {
    const onLeave = () => void flushUnsavedText();
    const onHidden = () => document.hidden && onLeave();
    window.addEventListener("blur", onLeave);
    document.addEventListener("visibilitychange", onHidden);
    return () => {
      window.removeEventListener("blur", onLeave);
      document.removeEventListener("visibilitychange", onHidden);
    };
  }, []);
  // A box whose write failed while the program could not be reached keeps its text: it is
  // written once the program answers again (or takes the new address pasted into the tab),
  // shown or not.
  const failed = useFailureToast();
  useAnsweringAgain(() => {
    void flushUnsavedText();
    void writeLeftTexts(failed);
  });
  useEffect(() => {
    if (insideProgramWindow()) return;
    const onBeforeUnload = (e: BeforeUnloadEvent) => {
      void flushUnsavedText();
      if (!hasUnsavedText(useAppStore.getState().drafts)) return;
      e.preventDefault();
      // Older engines ask only when a text is set.
      e.returnValue = "";
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    return () => window.removeEventListener("beforeunload", onBeforeUnload);
  }, []);
}
