// A middle click pastes the display's primary selection where the pointer was pressed, as in a
// plain box. WebKitGTK pastes that selection on a middle click, yet hands the page a paste event
// that carries the clipboard, which the editor would insert instead. The browser's own paste goes
// to a box of its own, and the box's text to the editor.
import { EditorSelection } from "@codemirror/state";
import { EditorView, ViewPlugin } from "@codemirror/view";

// The editors whose focus is away only while the browser pastes in a box of their own.
const aside = new WeakSet<EditorView>();

/** Whether the editor has lost the focus only to a middle click's paste, and gets it back next. */
export const pastingAside = (view: EditorView) => aside.has(view);

/** Takes the browser's paste in a box out of sight; answers its text once it is in. */
function pasteAside(view: EditorView, done: (text: string) => void) {
  const box = document.createElement("textarea");
  box.setAttribute("aria-hidden", "true");
  box.style.cssText = "position:fixed;left:-10000px;top:10px";
  view.dom.append(box);
  aside.add(view);
  box.focus({ preventScroll: true });
  // The browser pastes in the same task as the event, once its handlers have run.
  window.setTimeout(() => {
    const text = box.value;
    box.remove();
    view.focus();
    aside.delete(view);
    done(text);
  });
}

export const primaryPaste = ViewPlugin.define((view) => {
  // Where the middle button was last pressed, until another press or a key.
  let pressed: number | null = null;
  const press = (e: MouseEvent) => {
    pressed =
      e.button === 1
        ? view.posAtCoords({ x: e.clientX, y: e.clientY }, false)
        : null;
  };
  const key = () => (pressed = null);
  // Before the editor's own handler, which would read the event's clipboard.
  const paste = (e: ClipboardEvent) => {
    const at = pressed;
    pressed = null;
    if (at === null || view.root.activeElement !== view.contentDOM) return;
    e.stopPropagation();
    pasteAside(view, (text) => {
      if (!text) return;
      const end = Math.min(at, view.state.doc.length);
      view.dispatch({
        changes: { from: end, insert: text },
        selection: EditorSelection.cursor(end + text.length),
        scrollIntoView: true,
        userEvent: "input.paste",
      });
    });
  };
  view.dom.addEventListener("mousedown", press, true);
  view.dom.addEventListener("keydown", key, true);
  view.dom.addEventListener("paste", paste, true);
  return {
    destroy() {
      view.dom.removeEventListener("mousedown", press, true);
      view.dom.removeEventListener("keydown", key, true);
      view.dom.removeEventListener("paste", paste, true);
    },
  };
});
