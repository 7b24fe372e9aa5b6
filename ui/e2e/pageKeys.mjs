// Page keys in a long text against a plain box of the same size, font and text, in either host:
// the keys, the page's side that makes the box and reads where each key left the selection, and
// the comparison of the two.
import assert from "node:assert/strict";

/** The keys, as Playwright names them: from a line's end up and back, then from its start. */
export const PAGE_STEPS = [
  "Control+End",
  ...Array(8).fill("PageUp"),
  ...Array(8).fill("PageDown"),
  ...Array(3).fill("Shift+PageUp"),
  ...Array(3).fill("Shift+PageDown"),
  "Control+Home",
  ...Array(8).fill("PageDown"),
  ...Array(8).fill("PageUp"),
];

/** The key as the window's driver names it. */
export const driverKey = (key) =>
  key
    .replace("Control+", "ctrl+")
    .replace("Shift+", "shift+")
    .replace(/Page(Up|Down)/, "Page_$1");

/**
 * Page side: puts a plain box of the editor's size, font and text over the page, and answers a
 * function that answers the selection of the editor (`view`) or of the box, with `box`, and focuses
 * it first when asked.
 */
export function makeSameBox(view) {
  const line = view.contentDOM.querySelector(".cm-line");
  const style = getComputedStyle(line);
  const width =
    line.getBoundingClientRect().width -
    parseFloat(style.paddingLeft) -
    parseFloat(style.paddingRight);
  const box = document.createElement("textarea");
  box.id = "same-box";
  box.dir = "auto";
  box.spellcheck = false;
  box.style.cssText = `position:fixed;left:0;top:0;z-index:10;box-sizing:content-box;padding:0;
    border:0;resize:none;overflow-y:scroll;height:${view.scrollDOM.clientHeight}px;width:${width}px;
    font:${style.font};line-height:${style.lineHeight};letter-spacing:${style.letterSpacing}`;
  document.body.append(box);
  // The rows as wide as the editor's, beside the box's scroll bar. The bar is measured while the
  // box is empty: laying out a megabyte takes seconds, and it is laid out once, at its width.
  box.style.width = `${width + box.offsetWidth - box.clientWidth}px`;
  box.value = view.state.doc.toString();
  return true;
}

/** Page side: the selection of the editor `view`, or of the plain box made beside it. */
export function selectionIn(view, inBox, focus) {
  if (!inBox) {
    if (focus) view.focus();
    const { anchor, head } = view.state.selection.main;
    return { anchor, head };
  }
  const box = document.getElementById("same-box");
  if (focus) box.focus();
  const back = box.selectionDirection === "backward";
  return back
    ? { anchor: box.selectionEnd, head: box.selectionStart }
    : { anchor: box.selectionStart, head: box.selectionEnd };
}

// The editor draws a line of a megabyte in part, wrapped from a point of its own: a row of its
// may break a word before or after the plain box's.
const WORD = 12;

/** Each key's selection in the editor as in the box, within a word; at the text's ends exactly. */
export function assertPagesAlike(inEditor, inBox, length) {
  const atEnd = (p) => p === 0 || p === length;
  const apart = (x, y) => Math.abs(x - y) > WORD || atEnd(x) !== atEnd(y);
  const steps = PAGE_STEPS.map(
    (key, i) =>
      `${key}: ${inEditor[i].anchor}-${inEditor[i].head} against ${inBox[i].anchor}-${inBox[i].head}`,
  );
  const far = PAGE_STEPS.some(
    (_, i) =>
      apart(inEditor[i].anchor, inBox[i].anchor) ||
      apart(inEditor[i].head, inBox[i].head),
  );
  assert.ok(
    !far,
    `the editor's page keys part from the plain box's:\n${steps.join("\n")}`,
  );
}
