import { useEffect, useRef, useState } from "react";
import { useAppStore } from "../store";
import type { DraftOwner } from "./draftOwner";
import { showsDraft } from "./leftTexts";

export interface LoadedText {
  /** The text last loaded from the store. */
  loaded: string;
  /** The text the store holds as far as this box knows: loaded, or written since. */
  base: string;
  /** The text in the box. */
  text: string;
}

export const loadedText = (loaded: string): LoadedText => ({
  loaded,
  base: loaded,
  text: loaded,
});

/** The state after a load: the new text replaces the box's only while the user left it alone. */
export function withLoad(state: LoadedText, loaded: string): LoadedText {
  if (loaded === state.loaded) return state;
  return {
    loaded,
    base: loaded,
    text: state.text === state.base ? loaded : state.text,
  };
}

/** The draft key of a box's text: its field and the id of its record. */
export const textDraftKey = (field: string, id: string) => `${field}:${id}`;

/** A box's typed text kept in the store, with the record it is of. */
type TextDraft = LoadedText & { owner: DraftOwner };

/**
 * A box's text beside the text it was loaded with. A save is due only when they differ, so
 * leaving a box untouched never writes its (possibly stale) text back. A newer load replaces
 * the text while the user has not changed it; `stored` moves the base to what was written.
 * `present` answers the state with every change made so far, drawn or not: a box taken away
 * gets its last keys after its last drawing (an editor hands them on as it goes).
 * Typed text not stored yet is kept as the draft under `draftKey`, so a box whose write failed
 * as it was left (the program stopped, or refused the page's address) shows it again; the draft
 * ends with its `owner`.
 */
export function useLoadedText(
  loaded: string,
  draftKey: string,
  owner: DraftOwner,
) {
  const [state, setState] = useState(() => {
    const kept = useAppStore.getState().drafts[draftKey] as
      LoadedText | undefined;
    return kept ?? loadedText(loaded);
  });
  const present = useRef(state);
  present.current = withLoad(present.current, loaded);
  const current = withLoad(state, loaded);
  if (current !== state) setState(current);
  const typed = current.text !== current.base;
  // Only typed text is a draft, kept with the record it is of.
  const keep = (box: LoadedText) => {
    const draft: TextDraft | undefined =
      box.text !== box.base ? { ...box, owner } : undefined;
    useAppStore.getState().setDraft(draftKey, draft);
  };
  // While shown, the box writes its draft itself.
  useEffect(() => showsDraft(draftKey), [draftKey]);
  // A load that brought the typed text itself ends its draft.
  useEffect(() => {
    const { drafts, setDraft } = useAppStore.getState();
    if (!typed && draftKey in drafts) setDraft(draftKey, undefined);
  }, [typed, draftKey]);
  return {
    text: current.text,
    base: current.base,
    changed: typed,
    present: () => present.current,
    setText: (text: string) => {
      present.current = { ...present.current, text };
      setState((s) => ({ ...s, text }));
      keep(present.current);
    },
    // Runs after the box may have ended: the kept draft is the one brought up to date.
    stored: (text: string) => {
      const kept = useAppStore.getState().drafts[draftKey] as
        TextDraft | undefined;
      if (kept) keep({ ...kept, base: text });
      present.current = { ...present.current, base: text };
      setState((s) => ({ ...s, base: text }));
    },
  };
}
