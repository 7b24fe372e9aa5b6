import { useRef, useState } from "react";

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
 * `present` answers the state with every change made so far, drawn or not: a box taken away
 * gets its last keys after its last drawing (an editor hands them on as it goes).
 */
export function useLoadedText(loaded: string) {
  const [state, setState] = useState(() => loadedText(loaded));
  const present = useRef(state);
  present.current = withLoad(present.current, loaded);
  const current = withLoad(state, loaded);
  if (current !== state) setState(current);
  const change = (next: (s: LoadedText) => LoadedText) => {
    present.current = next(present.current);
    setState(next);
  };
  return {
    text: current.text,
    base: current.base,
    changed: current.text !== current.base,
    present: () => present.current,
    setText: (text: string) => change((s) => ({ ...s, text })),
    stored: (text: string) => change((s) => ({ ...s, base: text })),
  };
}
