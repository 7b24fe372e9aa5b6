import { useState } from "react";

/**
 * A box's text beside the text it was loaded with. A save is due only when they differ, so
 * leaving a box untouched never writes its (possibly stale) text back. A newer load replaces
 * the text while the user has not changed it; `stored` moves the base to what was written.
 */
export function useLoadedText(loaded: string) {
  const [state, setState] = useState({ loaded, base: loaded, text: loaded });
  let current = state;
  if (loaded !== state.loaded) {
    current = {
      loaded,
      base: loaded,
      text: state.text === state.base ? loaded : state.text,
    };
    setState(current);
  }
  return {
    text: current.text,
    changed: current.text !== current.base,
    setText: (text: string) => setState((s) => ({ ...s, text })),
    stored: (text: string) => setState((s) => ({ ...s, base: text })),
  };
}
