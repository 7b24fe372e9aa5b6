// Keys up and down as a plain box takes them: the caret goes where the browser's own hit test
// puts it a row below or above, at the column it started from, on whole pixels as the browser's
// caret is. The editor's own measure of rows parts from the browser's by a character at a row's
// end, and jumps to the lines in view when the caret is scrolled away from them.
import {
  EditorSelection,
  type Line,
  type SelectionRange,
} from "@codemirror/state";
import { type Command, EditorView } from "@codemirror/view";

/** Where the browser's own hit test puts a caret at a point: a node and an offset in it. */
function caretAt(x: number, y: number): { node: Node; offset: number } | null {
  if (x < 0 || y < 0 || x >= window.innerWidth || y >= window.innerHeight)
    return null;
  if (typeof document.caretPositionFromPoint === "function") {
    const caret = document.caretPositionFromPoint(x, y);
    return caret && { node: caret.offsetNode, offset: caret.offset };
  }
  const range = document.caretRangeFromPoint?.(x, y);
  return range
    ? { node: range.startContainer, offset: range.startOffset }
    : null;
}

/**
 * The side of `pos` whose character the browser draws the caret beside: between runs of two
 * directions, the run of the lower level (the text's own direction); otherwise `side`.
 */
function drawnSide(view: EditorView, pos: number, side: -1 | 1): -1 | 1 {
  const line = view.state.doc.lineAt(pos);
  if (pos === line.from || pos === line.to) return side;
  const spans = view.bidiSpans(line);
  const at = pos - line.from;
  const level = (i: number) =>
    spans.find((span) => span.from <= i && i < span.to)?.level ?? 0;
  const before = level(at - 1);
  const after = level(at);
  return before === after ? side : before < after ? -1 : 1;
}

/** The side on which the caret at `pos` shows: -1 where that is the end of the row at `y`. */
function sideAt(
  rowOf: (pos: number, side: -1 | 1) => { top: number; bottom: number } | null,
  pos: number,
  y: number,
  half: number,
): -1 | 1 {
  const before = rowOf(pos, -1);
  return before !== null &&
    Math.abs((before.top + before.bottom) / 2 - y) < half
    ? -1
    : 1;
}

/**
 * The caret a row up or down worked out on the lines the editor draws, or null where the row the
 * caret goes to is not in view: the browser's hit test needs it shown.
 */
function moveInView(
  view: EditorView,
  range: SelectionRange,
  forward: boolean,
  side: -1 | 1,
): SelectionRange | null {
  const start = range.head;
  const caret = view.coordsAtPos(start, side);
  if (!caret) return null;
  const content = view.contentDOM.getBoundingClientRect();
  const half = view.defaultLineHeight / 2;
  const drawn = view.coordsAtPos(start, drawnSide(view, start, side)) ?? caret;
  const goal = range.goalColumn ?? Math.floor(drawn.left) - content.left;
  const y = forward ? caret.bottom + half : caret.top - half;
  const shown = view.scrollDOM.getBoundingClientRect();
  if (y < shown.top || y >= shown.bottom) return null;
  const x = Math.min(
    Math.max(content.left + goal, shown.left),
    shown.right - 1,
  );
  const hit = caretAt(x, y);
  if (
    !hit ||
    !view.contentDOM.contains(hit.node) ||
    hit.node === view.contentDOM
  )
    return null;
  const pos = view.posAtDOM(hit.node, hit.offset);
  if (forward ? pos <= start : pos >= start) return null;
  const row = (p: number, s: -1 | 1) => view.coordsAtPos(p, s);
  return EditorSelection.cursor(
    pos,
    sideAt(row, pos, y, half),
    undefined,
    goal,
  );
}

/** The rectangle of the caret at `offset` of a line drawn as `row`, on the given side. */
function caretIn(row: HTMLElement, offset: number, side: -1 | 1): DOMRect {
  const text = row.firstChild;
  const length =
    text?.nodeType === Node.TEXT_NODE ? text.textContent!.length : 0;
  if (!text || length === 0) {
    const box = row.getBoundingClientRect();
    const style = getComputedStyle(row);
    const left =
      style.direction === "rtl"
        ? box.right - parseFloat(style.paddingRight)
        : box.left + parseFloat(style.paddingLeft);
    return new DOMRect(left, box.top, 0, box.height);
  }
  const range = document.createRange();
  const after = side < 0 ? offset === 0 : offset < length;
  const from = after ? offset : offset - 1;
  range.setStart(text, from);
  range.setEnd(text, from + 1);
  // WebKit adds an empty box at the end of the row before for a character that starts a row.
  const all = [...range.getClientRects()];
  const drawn = all.filter((box) => box.width > 0);
  const rects = drawn.length > 0 ? drawn : all;
  const rect = after ? rects[0] : rects[rects.length - 1];
  const rtl = getComputedStyle(row).direction === "rtl";
  const x = after !== rtl ? rect.left : rect.right;
  return new DOMRect(x, rect.top, 0, rect.height);
}

// The editor draws a line longer than this in part, wrapped from a point of its own choosing; a
// copy of such a line holds only the characters around the caret, for laying out a megabyte takes
// a second.
const LONG_LINE = 20_000;
const REACH = 2_000;

/**
 * Where the row the editor draws the caret at `pos` on `side` on starts, found by the rows of the
 * characters back to `from`; null where those are not drawn.
 */
function drawnRowStart(
  view: EditorView,
  pos: number,
  side: -1 | 1,
  from: number,
) {
  const top = (p: number, s: -1 | 1 = 1) => view.coordsAtPos(p, s)?.top ?? null;
  const row = top(pos, side);
  if (row === null) return null;
  const half = view.defaultLineHeight / 2;
  const onRow = (p: number) => {
    const t = top(p);
    return t !== null && Math.abs(t - row) < half;
  };
  if (onRow(from)) return null;
  let before = from;
  let on = pos;
  while (on - before > 1) {
    const middle = Math.floor((before + on) / 2);
    if (onRow(middle)) on = middle;
    else before = middle;
  }
  return on;
}

/**
 * The part of a line a copy holds: all of it, or of a long one the characters around `pos` from
 * the start of a row the editor draws (that of the caret at `pos` on `side`, or with `above` the
 * one before it), so that the copy breaks its rows where the editor does.
 */
function partOf(
  view: EditorView,
  line: Line,
  pos: number,
  side: -1 | 1,
  above = false,
) {
  const { doc } = view.state;
  if (line.length <= LONG_LINE)
    return { from: line.from, text: doc.sliceString(line.from, line.to) };
  const reach = Math.max(line.from, pos - REACH);
  const start = drawnRowStart(view, pos, side, reach);
  const rowAbove =
    above && start !== null && start > reach
      ? drawnRowStart(view, start - 1, 1, reach)
      : start;
  const from = rowAbove ?? reach;
  const to = Math.min(line.to, pos + REACH);
  return { from, text: doc.sliceString(from, to) };
}

/**
 * The caret a row up or down worked out on a copy of its line and the line it goes to, laid out
 * as the editor lays out its lines, in view for the browser's hit test. The editor draws only
 * the lines in view; its own measure guesses past them.
 */
function moveInCopy(
  view: EditorView,
  range: SelectionRange,
  forward: boolean,
  side: -1 | 1,
): SelectionRange {
  const { doc } = view.state;
  const line = doc.lineAt(range.head);
  const here = partOf(view, line, range.head, side, !forward);
  const parts = [here];
  if (forward && line.number < doc.lines) {
    const next = doc.line(line.number + 1);
    parts.push(partOf(view, next, next.from, 1));
  }
  if (!forward && line.number > 1) {
    const previous = doc.line(line.number - 1);
    parts.unshift(partOf(view, previous, previous.to, 1));
  }
  const copy = document.createElement("div");
  copy.className = view.contentDOM.className;
  copy.setAttribute("dir", view.contentDOM.getAttribute("dir") ?? "ltr");
  copy.setAttribute("aria-hidden", "true");
  const lineDir = view.contentDOM
    .querySelector(".cm-line")
    ?.getAttribute("dir");
  const rows = parts.map((part) => {
    const row = document.createElement("div");
    row.className = "cm-line";
    if (lineDir) row.setAttribute("dir", lineDir);
    row.append(part.text || document.createElement("br"));
    return row;
  });
  copy.append(...rows);
  copy.style.cssText = `position:fixed;left:0;top:0;margin:0;min-height:0;opacity:0;z-index:2147483647;
    width:${view.contentDOM.clientWidth}px`;
  view.dom.append(copy);
  try {
    const startRow = rows[parts.indexOf(here)];
    // The caret's row in the middle of the window, where the rows around it can be hit.
    const first = caretIn(startRow, range.head - here.from, side);
    copy.style.top = `${window.innerHeight / 2 - first.top}px`;
    const caret = caretIn(startRow, range.head - here.from, side);
    const left = copy.getBoundingClientRect().left;
    const half = view.defaultLineHeight / 2;
    const drawn = caretIn(
      startRow,
      range.head - here.from,
      drawnSide(view, range.head, side),
    );
    const goal = range.goalColumn ?? Math.floor(drawn.left) - left;
    const y = forward ? caret.bottom + half : caret.top - half;
    const top = rows[0].getBoundingClientRect().top;
    const bottom = rows[rows.length - 1].getBoundingClientRect().bottom;
    // No row beyond the caret's: the caret goes to the text's end on that side.
    if (y < top || y >= bottom)
      return EditorSelection.cursor(
        forward ? doc.length : 0,
        0,
        undefined,
        goal,
      );
    const hit = caretAt(left + goal, y);
    const index = rows.findIndex((row) => hit && row.contains(hit.node));
    if (!hit || index < 0) return view.moveVertically(range, forward);
    const part = parts[index];
    const pos =
      part.from +
      (hit.node.nodeType === Node.TEXT_NODE
        ? hit.offset
        : hit.offset > 0
          ? part.text.length
          : 0);
    const row = (p: number, s: -1 | 1) =>
      p === part.from ? null : caretIn(rows[index], p - part.from, s);
    return EditorSelection.cursor(
      pos,
      sideAt(row, pos, y, half),
      undefined,
      goal,
    );
  } finally {
    copy.remove();
  }
}

/** The caret one row up or down from the range's head, where a plain box puts it. */
function rowMove(
  view: EditorView,
  range: SelectionRange,
  forward: boolean,
): SelectionRange {
  const side: -1 | 1 =
    range.assoc < 0 ||
    (range.assoc === 0 && (range.empty ? !forward : range.head !== range.from))
      ? -1
      : 1;
  return (
    moveInView(view, range, forward, side) ??
    moveInCopy(view, range, forward, side)
  );
}

/** Moves each range of the selection; answers whether any moved. */
function dispatchSelection(
  view: EditorView,
  next: (range: SelectionRange) => SelectionRange,
): boolean {
  const { state } = view;
  const selection = EditorSelection.create(
    state.selection.ranges.map(next),
    state.selection.mainIndex,
  );
  if (selection.eq(state.selection, true)) return false;
  view.dispatch({ selection, scrollIntoView: true, userEvent: "select" });
  return true;
}

/** A caret where the range's head is, with its side and its column. */
const headOf = (range: SelectionRange) =>
  EditorSelection.cursor(range.head, range.assoc, undefined, range.goalColumn);

/** The selection from the range's anchor to the moved head, keeping the move's column. */
const extendTo = (range: SelectionRange, next: SelectionRange) =>
  EditorSelection.range(
    range.anchor,
    next.head,
    next.goalColumn,
    undefined,
    next.assoc,
  );

/** Moves the caret a row from the head, also of a selection, as a plain box does. */
export const cursorRow =
  (forward: boolean): Command =>
  (view) =>
    dispatchSelection(view, (range) => rowMove(view, headOf(range), forward));

/** Moves the selection's head a row, keeping its anchor. */
export const selectRow =
  (forward: boolean): Command =>
  (view) =>
    dispatchSelection(view, (range) =>
      extendTo(range, rowMove(view, range, forward)),
    );

/**
 * The head a page up or down, where a plain box puts it: as many rows as a page holds, each moved
 * as keys up and down move, at the column the move started from. A page that reaches the first or
 * last row goes on to the text's start or end, as a key up or down there does.
 */
function pageMove(
  view: EditorView,
  range: SelectionRange,
  forward: boolean,
  rows: number,
): SelectionRange {
  const { doc } = view.state;
  const end = forward ? doc.length : 0;
  let head = range;
  for (let i = 0; i < rows && head.head !== end; i++)
    head = rowMove(view, head, forward);
  const edgeLine = forward ? doc.lines : 1;
  if (head.head === end || doc.lineAt(head.head).number !== edgeLine)
    return head;
  const beyond = rowMove(view, head, forward);
  return beyond.head === end ? beyond : head;
}

// The share of its height a plain box pages by: Chromium's, and WebKit's.
const PAGE_SHARE = /Chrome\//.test(navigator.userAgent) ? 0.875 : 0.8;

/**
 * The rows a page holds, as a plain box counts them: the rows within its share of the view's
 * height, or of the window's for a box that grows with its text.
 */
function pageRows(view: EditorView): number {
  const { scrollDOM } = view;
  const height =
    scrollDOM.clientHeight < scrollDOM.scrollHeight - 2
      ? scrollDOM.clientHeight
      : window.innerHeight;
  const step = Math.round(height * PAGE_SHARE);
  return Math.max(1, Math.floor(step / view.defaultLineHeight));
}

/** Moves each range a page and keeps a caret that was in view at its place in the view. */
function pageBy(
  view: EditorView,
  next: (range: SelectionRange, rows: number) => SelectionRange,
): boolean {
  const rows = pageRows(view);
  const caret = view.coordsAtPos(view.state.selection.main.head);
  const shown = view.scrollDOM.getBoundingClientRect();
  const moved = dispatchSelection(view, (range) => next(range, rows));
  if (moved && caret && caret.top > shown.top && caret.bottom < shown.bottom)
    view.dispatch({
      effects: EditorView.scrollIntoView(view.state.selection.main.head, {
        y: "start",
        yMargin: caret.top - shown.top,
      }),
    });
  return moved;
}

/**
 * PageUp and PageDown move the caret a page from the head, also of a selection, as a plain box
 * does (the library collapses a selection instead).
 */
export const cursorPage =
  (forward: boolean): Command =>
  (view) =>
    pageBy(view, (range, rows) => pageMove(view, headOf(range), forward, rows));

/** Moves the selection's head a page, keeping its anchor. */
export const selectPage =
  (forward: boolean): Command =>
  (view) =>
    pageBy(view, (range, rows) =>
      extendTo(range, pageMove(view, range, forward, rows)),
    );
