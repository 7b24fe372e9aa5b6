import { useState } from "react";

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

/**
 * A box's text beside the text it was loaded with. A save is due only when they differ, so
 * leaving a box untouched never writes its (possibly stale) text back. A newer load replaces
 * the text while the user has not changed it; `stored` moves the base to what was written.
 */
export function useLoadedText(loaded: string) {
  const [state, setState] = useState(() => loadedText(loaded));
  const current = withLoad(state, loaded);
  if (current !== state) setState(current);
  return {
    text: current.text,
    base: current.base,
    changed: current.text !== current.base,
    setText: (text: string) => setState((s) => ({ ...s, text })),
    stored: (text: string) => setState((s) => ({ ...s, base: text })),
  };
}
