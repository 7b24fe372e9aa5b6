// Texts of boxes written when left whose write failed (the program could not be reached, or the
// page ended first) and that no view shows any more: they wait as drafts, and are written from
// here once the program answers, wherever the user is.
import { updateDesignComponent } from "../api";
import { useAppStore } from "../store";
import type { FailureContext } from "../shared/failure";
import { ownerOfDraft } from "./draftOwner";
import { saveDesignText } from "./designTextSave";
import type { LoadedText } from "./useLoadedText";

// The boxes' draft keys name their field; what failing to write each is called.
const ACTIONS = {
  overview: "Could not save the overview",
  pseudocode: "Could not save the pseudocode",
  instructions: "Could not save the instructions",
  component: "Could not rename the component",
} as const;
type LeftField = keyof typeof ACTIONS;

const shown = new Map<string, number>();

/** Marks the box's draft as shown for as long as the box is: the box writes it itself. */
export function showsDraft(key: string): () => void {
  shown.set(key, (shown.get(key) ?? 0) + 1);
  return () => {
    const left = (shown.get(key) ?? 1) - 1;
    if (left > 0) shown.set(key, left);
    else shown.delete(key);
  };
}

const writing = new Set<string>();

type Report = (context: FailureContext) => (error: unknown) => void;
type Written = { base: string } | "gone" | null;

async function write(
  field: LeftField,
  id: string,
  designId: string,
  draft: LoadedText,
  report: Report,
): Promise<Written> {
  const action = ACTIONS[field];
  if (field !== "component")
    return saveDesignText(
      action,
      {
        field,
        id,
        ownerId: designId,
        base: draft.base,
        text: draft.text,
      },
      report,
    );
  try {
    await updateDesignComponent(id, { name: draft.text });
    return { base: draft.text };
  } catch (error) {
    report({ action })(error);
    return null;
  }
}

/** Writes every such text not shown; each draft ends once stored, or moves to the text met. */
export async function writeLeftTexts(report: Report): Promise<void> {
  const writes = Object.entries(useAppStore.getState().drafts).map(
    async ([key, value]) => {
      const owner = ownerOfDraft(value);
      const at = key.indexOf(":");
      const field = key.slice(0, at);
      if (
        owner?.list !== "designs" ||
        !(field in ACTIONS) ||
        shown.has(key) ||
        writing.has(key)
      )
        return;
      const draft = value as LoadedText;
      if (draft.text === draft.base) return;
      writing.add(key);
      try {
        const id = key.slice(at + 1);
        const written = await write(
          field as LeftField,
          id,
          owner.id,
          draft,
          report,
        );
        const { drafts, setDraft } = useAppStore.getState();
        // Shown again and typed into meanwhile, the box has it now.
        if (written === null || drafts[key] !== value) return;
        if (written === "gone" || written.base === draft.text)
          setDraft(key, undefined);
        else setDraft(key, { ...draft, base: written.base, owner });
      } finally {
        writing.delete(key);
      }
    },
  );
  await Promise.all(writes);
}
