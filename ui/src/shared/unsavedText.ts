import { useEffect, useRef } from "react";
import {
  addUnsavedField,
  selectAnswering,
  useAppStore,
  type UnsavedField,
} from "../store";

/**
 * Counts a field's typed text as unsaved for as long as the field is shown. A field written when
 * left is also saved when its view ends without a blur: a section shortcut, quick open or a
 * project switch takes the field away without one.
 */
export function useUnsavedField(field: UnsavedField): void {
  const latest = useRef(field);
  latest.current = field;
  const writtenWhenLeft = field.save !== undefined;
  useEffect(() => {
    const shown: UnsavedField = {
      holdsText: () => latest.current.holdsText(),
      ...(writtenWhenLeft
        ? { save: () => latest.current.save?.() }
        : { kept: () => latest.current.kept?.() ?? { what: "", text: "" } }),
    };
    const remove = addUnsavedField(shown);
    return () => {
      remove();
      if (shown.save && shown.holdsText()) shown.save();
    };
  }, [writtenWhenLeft]);
}

/**
 * A box written when it is left, however it is left: `write` gets its text and the text the store
 * holds as far as the box knows. The box's present text counts as unsaved until the store holds
 * it; a second leaving while the same text is being written writes nothing.
 */
export function useWrittenWhenLeft(
  box: { present: () => { text: string; base: string } },
  write: (text: string, base: string) => Promise<unknown>,
): () => Promise<unknown> | undefined {
  const writing = useRef<{ text: string; done: Promise<unknown> } | null>(null);
  const holdsText = () => {
    const { text, base } = box.present();
    return text !== base;
  };
  const leave = () => {
    const { text, base } = box.present();
    if (text === base || writing.current?.text === text)
      return writing.current?.done;
    const done = write(text, base).finally(() => {
      if (writing.current?.text === text) writing.current = null;
    });
    writing.current = { text, done };
    return done;
  };
  useUnsavedField({ holdsText, save: leave });
  // Shown again with text kept from a write that failed, the box writes it once the program
  // answers: at once, or when it answers again.
  useEffect(() => {
    if (selectAnswering(useAppStore.getState()) && holdsText()) void leave();
    // Only the text the box opened with: later typing is written when it is left.
  }, []);
  return leave;
}

/** A text kept in the store under the key, so it outlives the view that shows it. */
export function useTextDraft(key: string): [string, (text: string) => void] {
  const kept = useAppStore((s) => s.drafts[key]);
  const setDraft = useAppStore((s) => s.setDraft);
  return [
    typeof kept === "string" ? kept : "",
    (text) => setDraft(key, text === "" ? undefined : text),
  ];
}
