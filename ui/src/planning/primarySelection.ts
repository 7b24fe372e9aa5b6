// The display's primary selection holds the whole of a long text's selection, as it holds a plain
// box's: WebKitGTK gives it the page's selection, which in the editor covers only the lines drawn.
import { EditorView, ViewPlugin } from "@codemirror/view";
import { setPrimarySelection } from "../api";
import { pastingAside } from "./primaryPaste";

// The editor whose selection the primary selection stands for.
let offered: EditorView | null = null;
// A selection of megabytes goes once the last one sent is in, as it stands by then: not once for
// each key.
let sending = false;
let changed = false;

function offer(view: EditorView) {
  offered = view;
  if (sending) {
    changed = true;
    return;
  }
  sending = true;
  const { from, to } = view.state.selection.main;
  void setPrimarySelection(view.state.sliceDoc(from, to))
    .catch(() => null)
    .then(() => {
      sending = false;
      if (!changed || !offered) return;
      changed = false;
      offer(offered);
    });
}

// At once, ahead of a text still to be sent: a selection the user makes next elsewhere wins.
function withdraw(view: EditorView) {
  if (offered !== view) return;
  offered = null;
  changed = false;
  void setPrimarySelection(null).catch(() => null);
}

export const primarySelection = ViewPlugin.define(
  (view) => ({
    update(update) {
      if (!update.selectionSet && !update.focusChanged) return;
      if (!view.hasFocus) return;
      if (view.state.selection.main.empty) withdraw(view);
      else offer(view);
    },
    destroy: () => withdraw(view),
  }),
  {
    eventHandlers: {
      blur(_e, view) {
        if (!pastingAside(view)) withdraw(view);
      },
    },
  },
);
