// Closing the program's window, however it is asked (its title bar, Alt+F4, the window manager,
// a stop signal): every field written when left is written first, and the typed text nothing
// could store (card drafts, texts of open dialogs, boxes whose write failed) is kept for the next
// start, which offers it back. Only when that cannot be kept does the close ask. A browser's tab
// that goes (a reload, a closed tab, another address) keeps in the same way what its writes
// could not store before it went.
import { useEffect } from "react";
import { closeWindow, insideProgramWindow, listen } from "../api";
import {
  dialogTexts,
  flushUnsavedText,
  handOnTypedText,
  useAppStore,
} from "../store";
import { failureText, useFailureToast } from "../shared/failure";
import {
  keepDrafts,
  keepDraftsAtOnce,
  takeKeptDrafts,
  type Drafts,
} from "./keptDrafts";
import { writeLeftTexts } from "../planning/leftTexts";
import type { KeptEntry } from "./KeptTexts";
import { ownerOfDraft } from "../planning/draftOwner";
import type { CardDraft } from "../planning/cardChanges";

/** Where a dialog's text, kept when the window closed under it, waits among the drafts. */
export const KEPT_DIALOG_PREFIX = "kept:";

function draftsToKeep(): Drafts {
  const drafts: Drafts = { ...useAppStore.getState().drafts };
  const stamp = Date.now();
  dialogTexts().forEach((text, i) => {
    drafts[`${KEPT_DIALOG_PREFIX}${stamp}:${i}`] = text;
  });
  return drafts;
}

/** A card's kept draft, named where the next start offers it back. */
function keptCard(value: unknown): KeptEntry | null {
  const owner = ownerOfDraft(value);
  if (owner?.list !== "cards") return null;
  return {
    what: "Card",
    text: (value as Partial<CardDraft>).form?.title ?? "",
    card: { id: owner.id, projectId: owner.projectId },
  };
}

let closing: Promise<void> | null = null;

/** Writes and keeps what was typed, then closes the window; a close asked again waits for it. */
export function closeProgramWindow(): Promise<void> {
  closing ??= (async () => {
    await flushUnsavedText();
    if (insideProgramWindow()) {
      try {
        await keepDrafts(draftsToKeep());
      } catch (error) {
        const reason = failureText(error, {
          action: "The text typed could not be kept for the next start",
        });
        if (!window.confirm(`${reason}\n\nClose Wirevane and lose it?`)) return;
      }
    }
    await closeWindow();
  })()
    .catch((error: unknown) => console.error(error))
    .finally(() => {
      closing = null;
    });
  return closing;
}

/**
 * Answers the window's close requests, keeps what a browser's page still holds as it goes, and
 * takes back what the last one kept: card drafts and dialog texts are offered, and the texts of
 * boxes written when left are written.
 */
export function usePageClosing(): void {
  const failed = useFailureToast();
  useEffect(() => {
    const takeBack = () =>
      void takeKeptDrafts()
        .then((kept) => {
          const { drafts, setDraft } = useAppStore.getState();
          for (const [key, value] of Object.entries(kept)) {
            if (key in drafts) continue;
            setDraft(key, value);
            const card = keptCard(value);
            if (card) setDraft(`${KEPT_DIALOG_PREFIX}${key}`, card);
          }
          return writeLeftTexts(failed);
        })
        .catch((error: unknown) => console.error(error));
    takeBack();
    if (insideProgramWindow()) {
      const stop = listen("window-close-requested", () => {
        void closeProgramWindow();
      });
      return () => void stop.then((unlisten) => unlisten());
    }
    const onGone = () => {
      handOnTypedText();
      keepDraftsAtOnce(draftsToKeep());
    };
    // Back from the browser's history as it was left: it holds its own texts again, and takes
    // what the page it came back from kept.
    const onBack = (e: PageTransitionEvent) => {
      if (!e.persisted) return;
      keepDraftsAtOnce({});
      takeBack();
    };
    window.addEventListener("pagehide", onGone);
    window.addEventListener("pageshow", onBack);
    return () => {
      window.removeEventListener("pagehide", onGone);
      window.removeEventListener("pageshow", onBack);
    };
  }, [failed]);
}
