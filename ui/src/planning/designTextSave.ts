// A design's long text written over the one it was loaded with, from its box or from a draft
// left by a box no longer shown: what the user is told, and what the overview's lists learn.
import { useAppStore } from "../store";
import type { FailureContext } from "../shared/failure";
import type { Design } from "../types/planning";
import { saveTextOffThread } from "./offThread";
import { designLists } from "./sharedLists";
import { savedRecord, type TextSave } from "./textSave";

type Report = (context: FailureContext) => (error: unknown) => void;

/**
 * The text's new base: the text stored (`joined` when it was joined with a change made
 * elsewhere), or on a refusal the other text, so leaving the box again replaces it knowingly;
 * "gone" when its design or step no longer exists, null when nothing was stored.
 */
export async function saveDesignText(
  action: string,
  job: TextSave,
  report: Report,
): Promise<{ base: string; joined: boolean } | "gone" | null> {
  const saved = await saveTextOffThread(job);
  switch (saved.outcome) {
    case "saved":
      if (job.field === "overview") {
        const design = savedRecord<Design>(job, saved);
        designLists.changed(design.project_id);
        useAppStore.getState().putDesign(design);
      }
      return { base: job.text, joined: !saved.asSent };
    case "changed":
      report({ action })(
        new Error(
          "it was changed elsewhere since you opened it. Your text is kept; leave the box again to replace the other text.",
        ),
      );
      return { base: saved.theirs, joined: false };
    case "missing":
      report({ action })(new Error("it no longer exists"));
      return "gone";
    // Only a card's save writes other fields with its text.
    case "clash":
      report({ action })(new Error(`Text changed: ${saved.field}`));
      return null;
    default:
      report({ action })(saved.error);
      return null;
  }
}
