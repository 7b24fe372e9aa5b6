import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
  type TextareaHTMLAttributes,
} from "react";
import { GrowingTextArea } from "./GrowingTextArea";
import {
  editKind,
  pageEngine,
  sameSelection,
  spliceBetween,
  TextHistory,
  type EditKind,
  type TextSelection,
} from "./textHistory";
import {
  nearEdge,
  needsWindow,
  NO_WINDOW,
  textDirection,
  textBlocks,
  windowAround,
  windowAt,
  windowOver,
  type TextBlock,
  type TextWindow,
} from "./textWindow";

type BoxProps = Omit<
  TextareaHTMLAttributes<HTMLTextAreaElement>,
  "value" | "onChange" | "className"
>;

interface LongTextProps extends BoxProps {
  value: string;
  onChange: (text: string) => void;
  /** The frame and text style of the box. */
  className: string;
  /** A box that grows with its text from this height; otherwise it keeps its rows. */
  minHeight?: number;
  /** The height of the box around a long text. */
  windowHeight: number;
}

/**
 * A text box for texts of any length. A text of ordinary length is a plain box; a long one
 * (chosen when the box opens or its text is replaced, never while typing) is edited through a
 * window of the lines in view. Selecting all selects the lines held in the window.
 */
export function LongTextArea({
  value,
  onChange,
  className,
  minHeight,
  windowHeight,
  ...box
}: LongTextProps) {
  const typed = useRef(value);
  const [windowed, setWindowed] = useState(() => needsWindow(value));
  if (value !== typed.current) {
    typed.current = value;
    const long = needsWindow(value);
    if (long !== windowed) setWindowed(long);
  }
  const change = (text: string) => {
    typed.current = text;
    onChange(text);
  };
  if (windowed)
    return (
      <WindowedText
        {...box}
        value={value}
        onChange={change}
        className={className}
        height={windowHeight}
      />
    );
  if (minHeight !== undefined)
    return (
      <GrowingTextArea
        {...box}
        minHeight={minHeight}
        value={value}
        onChange={(e) => change(e.target.value)}
        className={className}
      />
    );
  return (
    <textarea
      {...box}
      value={value}
      onChange={(e) => change(e.target.value)}
      className={className}
    />
  );
}

const AVERAGE_TEXT = "the quick brown fox jumps over a lazy dog 0123456789";

/** The box's line height and characters per row, from its font and width. */
function measure(el: HTMLTextAreaElement) {
  const style = getComputedStyle(el);
  const fontSize = parseFloat(style.fontSize) || 12;
  const lineHeight = parseFloat(style.lineHeight) || fontSize * 1.5;
  const context = document.createElement("canvas").getContext("2d");
  let charWidth = fontSize * 0.55;
  if (context) {
    context.font = style.font;
    charWidth = context.measureText(AVERAGE_TEXT).width / AVERAGE_TEXT.length;
  }
  const width = el.clientWidth || 300;
  return {
    lineHeight,
    charsPerRow: Math.max(1, Math.floor(width / charWidth)),
  };
}

const NAVIGATION_KEYS = new Set([
  "ArrowLeft",
  "ArrowRight",
  "ArrowUp",
  "ArrowDown",
  "Home",
  "End",
  "PageUp",
  "PageDown",
]);

// Keys that leave a run of typing open when they cannot move the selection (at the text's
// ends); the others end it whether or not they move it, as in a plain box.
const STILL_KEYS = new Set(["ArrowLeft", "ArrowRight", "PageUp", "PageDown"]);

const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph"]);

/** Undo or redo asked for by the keyboard, as the browser reads its keys. */
function historyKey(e: KeyboardEvent<HTMLTextAreaElement>) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const key = e.key.toLowerCase();
  if (key === "z") return e.shiftKey ? "redo" : "undo";
  if (key === "y" && !e.shiftKey) return "redo";
  return null;
}

const within = (sel: TextSelection, w: TextWindow) =>
  sel.start >= w.start && sel.end <= w.end;

/** A key that moves the caret a row up or down, and whether Shift extends the selection. */
interface VerticalMove {
  extend: boolean;
  forward: boolean;
}

function verticalMove(
  e: KeyboardEvent<HTMLTextAreaElement>,
): VerticalMove | null {
  if (e.ctrlKey || e.metaKey || e.altKey) return null;
  if (e.key !== "ArrowUp" && e.key !== "ArrowDown") return null;
  return { extend: e.shiftKey, forward: e.key === "ArrowDown" };
}

/**
 * Keys up and down in a row: the browser keeps the column they started from through shorter
 * lines, and forgets it when a script puts the selection, as each new window does.
 */
interface VerticalRun {
  origin: TextSelection;
  moves: VerticalMove[];
  refilled: boolean;
}

/** How a new window meets the view: text shown before stays put; `caret` also shows the caret. */
type Reveal = "keep" | "caret" | "start" | "end";

/**
 * The window's box is left to the browser (uncontrolled): typing changes only the window's
 * slice, and the whole text is the unchanged text around it plus the box's value. Every change of
 * the window fills the box at once, in the event that asks for it, so the box and the record of
 * the lines it holds never differ. Undo and redo are this editor's own, over the whole text.
 */
function WindowedText({
  value,
  onChange,
  className,
  height,
  ...box
}: BoxProps & {
  value: string;
  onChange: (text: string) => void;
  className: string;
  height: number;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLTextAreaElement>(null);
  // A hidden box of the same width that measures the height of a piece of the window's text.
  const ruler = useRef<HTMLTextAreaElement>(null);
  const above = useRef<HTMLDivElement>(null);
  const below = useRef<HTMLDivElement>(null);
  const metrics = useRef({ lineHeight: 18, charsPerRow: 80 });
  const text = useRef(value);
  const win = useRef<TextWindow>(NO_WINDOW);
  // The text around the window and the box's last value: a key joins them without reading the
  // whole text, which after the last key is a join not yet laid out as one string.
  const around = useRef({ before: "", slice: "", after: "" });
  const history = useRef(new TextHistory(pageEngine()));
  // The selection while the window does not hold it: the view was moved away from the caret,
  // which stays where it was, as in a plain box, until a key or a click.
  const held = useRef<TextSelection | null>(null);
  // The selection an edit replaces and its kind, taken before the browser applies it.
  const pending = useRef<{ selection: TextSelection; kind: EditKind } | null>(
    null,
  );
  // A key is down: the text that follows comes from it, not from an input method's commit.
  const keyed = useRef(false);
  const vertical = useRef<VerticalRun | null>(null);
  // The selection before a key that ends the run of typing only if it moves the selection.
  const moving = useRef<TextSelection | null>(null);

  // The view's rows as it stands: its grip or the pane may have made it taller.
  const viewRows = () =>
    Math.max(
      10,
      Math.ceil(
        (scroller.current?.clientHeight || height) / metrics.current.lineHeight,
      ),
    );

  const selectionOf = (el: HTMLTextAreaElement): TextSelection => ({
    start: win.current.start + el.selectionStart,
    end: win.current.start + el.selectionEnd,
    backward: el.selectionDirection === "backward",
  });

  /**
   * The selection with the side of a row the caret shows on, for a selection that is put back
   * later. A click or a key past a wrapped row's end leaves the caret at that row's end; put back
   * by script at the same offset it would show at the next row's start, and keys up and down would
   * go from there. Finding the side moves the caret, which makes the browser forget the column of
   * keys up and down: only where the selection is kept.
   */
  const caretOf = (el: HTMLTextAreaElement): TextSelection => {
    const sel = selectionOf(el);
    return document.activeElement === el && atRowEnd(el)
      ? { ...sel, rowEnd: true }
      : sel;
  };

  /** Puts a selection of the whole text, held in the window, into the box. */
  const putSelection = (el: HTMLTextAreaElement, sel: TextSelection) => {
    const start = sel.start - win.current.start;
    el.setSelectionRange(
      start,
      sel.end - win.current.start,
      sel.backward ? "backward" : "forward",
    );
    if (sel.rowEnd && start > 0) toRowEnd(el, start);
  };

  /** The selection the user sees, or the one held while the view is elsewhere. */
  const selection = (el: HTMLTextAreaElement) =>
    held.current ?? selectionOf(el);

  /** The height in pixels of the window's text up to an offset in it, to its row's top. */
  const topOf = (slice: string, offset: number) => {
    const el = ruler.current;
    const boxEl = area.current;
    if (!el || !boxEl) return 0;
    el.style.width = `${boxEl.offsetWidth}px`;
    el.value = slice.slice(0, offset);
    return el.scrollHeight - metrics.current.lineHeight;
  };

  // The box takes the height of its text as the ruler measures it: collapsing the box itself to
  // measure would move its caret, and the browser would scroll the view after it.
  const fitBox = (el: HTMLTextAreaElement) => {
    el.style.height = `${topOf(el.value, el.value.length) + metrics.current.lineHeight}px`;
  };

  // A box whose direction follows its text takes it from the whole text's first letter, as a plain
  // box does, not from the first letter of the lines it holds; each line still takes its own.
  const followDirection = (el: HTMLTextAreaElement) => {
    if (box.dir !== "auto") return;
    const { before, slice, after } = around.current;
    const dir =
      textDirection(before) ??
      textDirection(slice) ??
      textDirection(after) ??
      "ltr";
    if (el.dir !== dir) el.dir = dir;
  };

  /** Fills the box with the window and puts the selection in it, or holds it outside. */
  const fill = (
    next: TextWindow,
    sel: TextSelection | null,
    reveal: Reveal,
  ) => {
    const el = area.current;
    const outer = scroller.current;
    if (!el || !outer) return;
    const old = win.current;
    // A piece of text both windows hold stays where it is on the screen.
    const shared = Math.max(old.start, next.start);
    const overlap = shared < Math.min(old.end, next.end);
    const oldTop = overlap
      ? el.offsetTop + topOf(around.current.slice, shared - old.start)
      : 0;
    const t = text.current;
    win.current = next;
    around.current = {
      before: t.slice(0, next.start),
      slice: t.slice(next.start, next.end),
      after: t.slice(next.end),
    };
    el.value = around.current.slice;
    if (vertical.current) vertical.current.refilled = true;
    followDirection(el);
    fitBox(el);
    const { lineHeight } = metrics.current;
    if (above.current)
      above.current.style.height = `${next.rowsBefore * lineHeight}px`;
    if (below.current)
      below.current.style.height = `${next.rowsAfter * lineHeight}px`;
    held.current = sel && !within(sel, next) ? sel : null;
    if (sel && !held.current) putSelection(el, sel);
    if (reveal === "start") outer.scrollTop = 0;
    else if (reveal === "end") outer.scrollTop = outer.scrollHeight;
    else if (overlap)
      outer.scrollTop +=
        el.offsetTop +
        topOf(around.current.slice, shared - next.start) -
        oldTop;
    if (reveal !== "caret" || !sel || held.current) return;
    const focus = sel.backward ? sel.start : sel.end;
    const top = el.offsetTop + topOf(around.current.slice, focus - next.start);
    if (
      top < outer.scrollTop ||
      top + lineHeight > outer.scrollTop + outer.clientHeight
    )
      outer.scrollTop = Math.max(0, top - outer.clientHeight / 2);
  };

  const place = (
    pick: (blocks: TextBlock[]) => TextWindow,
    sel: TextSelection | null,
    reveal: Reveal,
  ) =>
    fill(
      pick(textBlocks(text.current, metrics.current.charsPerRow)),
      sel,
      reveal,
    );

  const placeOver = (sel: TextSelection, reveal: Reveal) => {
    const focus = sel.backward ? sel.start : sel.end;
    place(
      (blocks) => windowOver(blocks, sel.start, sel.end, focus, viewRows()),
      sel,
      reveal,
    );
  };

  // Measured once the box has its width; a text replaced from outside is cut anew in place
  // and starts a history of its own.
  const placed = useRef(false);
  useLayoutEffect(() => {
    const el = area.current;
    if (!placed.current && el) metrics.current = measure(el);
    if (placed.current && value === text.current) return;
    placed.current = true;
    text.current = value;
    history.current.clear();
    const firstRow = Math.floor(
      (scroller.current?.scrollTop ?? 0) / metrics.current.lineHeight,
    );
    // The caret keeps its offset, within the new text.
    const was = el && document.activeElement === el ? selection(el) : null;
    const sel = was && {
      ...was,
      start: Math.min(was.start, value.length),
      end: Math.min(was.end, value.length),
    };
    win.current = NO_WINDOW;
    place((blocks) => windowAt(blocks, firstRow, viewRows()), sel, "keep");
  }, [value]);

  const onScroll = () => {
    const el = scroller.current;
    const boxEl = area.current;
    if (!el || !boxEl) return;
    const w = win.current;
    const top = boxEl.offsetTop;
    const bottom = top + boxEl.offsetHeight;
    const up = el.scrollTop < top && w.start > 0;
    const down =
      el.scrollTop + el.clientHeight > bottom && w.end < text.current.length;
    if (!up && !down) return;
    const firstRow = Math.floor(el.scrollTop / metrics.current.lineHeight);
    const sel = held.current ?? caretOf(boxEl);
    win.current = NO_WINDOW;
    place((blocks) => windowAt(blocks, firstRow, viewRows()), sel, "keep");
  };

  // A press on the blank rows around the window, seen before the scroll that shows them has
  // moved the window there, keeps the box focused with its caret: the keys that follow go to it.
  const onBlankPress = (e: MouseEvent<HTMLDivElement>) => {
    if (e.target !== above.current && e.target !== below.current) return;
    e.preventDefault();
    onScroll();
    area.current?.focus({ preventScroll: true });
  };

  /**
   * Before a key acts: the window takes back a caret the view left, and moves along with a caret
   * close to its edge, so the key reaches the text beyond the window's lines.
   */
  const bringCaret = (el: HTMLTextAreaElement) => {
    if (held.current) placeOver(held.current, "caret");
    else followCaret(el);
  };

  // A caret close to the window's edge takes the window along, the text in view staying put.
  const followCaret = (el: HTMLTextAreaElement) => {
    const w = win.current;
    const sel = selectionOf(el);
    const focus = (sel.backward ? sel.start : sel.end) - w.start;
    const edges = { start: w.start > 0, end: w.end < text.current.length };
    const { charsPerRow } = metrics.current;
    if (nearEdge(around.current.slice, focus, edges, charsPerRow, viewRows()))
      placeOver(caretOf(el), "keep");
  };

  /**
   * Gives the browser back the column of a run of keys up and down that a new window made it
   * forget: the moves are made again from where the run began, as the keys made them.
   */
  const replayVertical = (el: HTMLTextAreaElement, run: VerticalRun) => {
    const now = selectionOf(el);
    const selection = document.getSelection();
    if (!selection || !within(run.origin, win.current)) {
      vertical.current = null;
      return;
    }
    putSelection(el, run.origin);
    for (const move of run.moves)
      selection.modify(
        move.extend ? "extend" : "move",
        move.forward ? "forward" : "backward",
        "line",
      );
    const again = selectionOf(el);
    if (sameSelection(again, now)) {
      run.refilled = false;
      return;
    }
    putSelection(el, now);
    vertical.current = null;
  };

  /** Notes a key up or down, after giving back the column a new window made the browser forget. */
  const followVertical = (el: HTMLTextAreaElement, move: VerticalMove) => {
    if (vertical.current?.refilled) replayVertical(el, vertical.current);
    vertical.current ??= {
      origin: caretOf(el),
      moves: [],
      refilled: false,
    };
    vertical.current.moves.push(move);
  };

  const stepHistory = (which: "undo" | "redo") => {
    vertical.current = null;
    const done =
      which === "undo"
        ? history.current.undo(text.current)
        : history.current.redo(text.current);
    if (!done) return;
    text.current = done.text;
    onChange(done.text);
    placeOver(done.selection, "caret");
  };

  // The browser's own undo would step through the window's fills: it never runs here.
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    const before = (e: InputEvent) => {
      if (e.inputType === "historyUndo" || e.inputType === "historyRedo") {
        e.preventDefault();
        stepHistory(e.inputType === "historyUndo" ? "undo" : "redo");
        return;
      }
      settleMove(el);
      const kind = editKind(e.inputType, keyed.current);
      const away = held.current;
      if (away) {
        // No key brought the window back (an input method's or a menu's text): the text goes
        // where the caret was.
        placeOver(away, "caret");
        const data = e.data ?? e.dataTransfer?.getData("text/plain") ?? null;
        if (data !== null && e.inputType.startsWith("insert")) {
          e.preventDefault();
          const w = win.current;
          el.setRangeText(
            data.replace(/\r\n?/g, "\n"),
            away.start - w.start,
            away.end - w.start,
            "end",
          );
          pending.current = { selection: away, kind };
          typed(el);
          return;
        }
      }
      pending.current = {
        selection: e.isComposing ? selectionOf(el) : caretOf(el),
        kind,
      };
    };
    const composed = () => history.current.close();
    // The input event, not the framework's change event: a selection typed over with the same
    // text changes no value, yet is a step of the history, as in a plain box.
    const input = () => typed(el);
    el.addEventListener("beforeinput", before);
    el.addEventListener("input", input);
    el.addEventListener("compositionend", composed);
    return () => {
      el.removeEventListener("beforeinput", before);
      el.removeEventListener("input", input);
      el.removeEventListener("compositionend", composed);
    };
  });

  /** Ends the run of typing once a key that may not move the selection has moved it. */
  const settleMove = (el: HTMLTextAreaElement) => {
    const from = moving.current;
    if (!from) return;
    moving.current = null;
    const now = selection(el);
    if (!sameSelection(now, from)) history.current.close();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    box.onKeyDown?.(e);
    settleMove(e.currentTarget);
    const step = historyKey(e);
    if (step) {
      e.preventDefault();
      stepHistory(step);
      return;
    }
    if (MODIFIER_KEYS.has(e.key)) return;
    const move = verticalMove(e);
    if (!move) vertical.current = null;
    keyed.current = true;
    const mod = e.ctrlKey || e.metaKey;
    const still = STILL_KEYS.has(e.key) && !(mod || e.altKey);
    if (NAVIGATION_KEYS.has(e.key) && !still) history.current.close();
    // Ctrl+Home and Ctrl+End reach the text's ends, not only the window's.
    if (mod && !e.shiftKey && (e.key === "Home" || e.key === "End")) {
      e.preventDefault();
      const at = e.key === "End" ? text.current.length : 0;
      place(
        (blocks) => windowAround(blocks, at, viewRows()),
        { start: at, end: at },
        at !== 0 ? "end" : "start",
      );
      return;
    }
    bringCaret(e.currentTarget);
    if (move) followVertical(e.currentTarget, move);
    if (still) moving.current = selectionOf(e.currentTarget);
  };

  const typed = (el: HTMLTextAreaElement) => {
    const w = win.current;
    const { before, slice, after } = around.current;
    const replaced = pending.current?.selection ?? selectionOf(el);
    const splice = spliceBetween(
      slice,
      el.value,
      replaced.start - w.start,
      replaced.end - w.start,
    );
    const whole = before + el.value + after;
    around.current = { before, slice: el.value, after };
    win.current = { ...w, end: w.start + el.value.length };
    text.current = whole;
    history.current.record(
      { ...splice, at: splice.at + w.start },
      replaced,
      selectionOf(el),
      pending.current?.kind ?? editKind("insertText", keyed.current),
      whole,
    );
    pending.current = null;
    keyed.current = false;
    vertical.current = null;
    followDirection(el);
    fitBox(el);
    onChange(whole);
  };

  // A plain box in this page sees every node that leaves it.
  useEffect(() => {
    const observer = new MutationObserver((records) => {
      if (records.some((r) => r.removedNodes.length > 0))
        history.current.nodeRemoved();
    });
    observer.observe(document, { childList: true, subtree: true });
    return () => observer.disconnect();
  }, []);

  // The measure follows the box's width, and the window the view's height: a taller view shows
  // lines the window may not hold yet.
  const resized = useRef(onScroll);
  resized.current = onScroll;
  useEffect(() => {
    const el = area.current;
    const outer = scroller.current;
    if (!el || !outer) return;
    const observer = new ResizeObserver((entries) => {
      if (el.clientWidth > 0) metrics.current = measure(el);
      if (entries.some((entry) => entry.target === outer)) resized.current();
    });
    observer.observe(el);
    observer.observe(outer);
    return () => observer.disconnect();
  }, []);

  // The browser's own scroll anchoring would answer each new window's spacers by scrolling, and
  // the scroll by another window: this editor keeps the text in view itself.
  return (
    <div
      ref={scroller}
      onScroll={onScroll}
      onMouseDown={onBlankPress}
      style={{ height }}
      className={`${className} relative overflow-y-auto [overflow-anchor:none]`}
    >
      <div ref={above} />
      <textarea
        {...box}
        dir={box.dir === "auto" ? undefined : box.dir}
        style={box.dir === "auto" ? FOLLOWS_TEXT : undefined}
        ref={area}
        onKeyDown={onKeyDown}
        onKeyUp={(e) => {
          keyed.current = false;
          settleMove(e.currentTarget);
        }}
        onMouseDown={() => {
          history.current.close();
          held.current = null;
          vertical.current = null;
          moving.current = null;
        }}
        onMouseUp={(e) => followCaret(e.currentTarget)}
        className={BOX_CLASS}
      />
      <div ref={below} />
      <textarea
        ref={ruler}
        aria-hidden
        tabIndex={-1}
        readOnly
        className={`${BOX_CLASS} invisible absolute left-0 top-0 h-0`}
      />
    </div>
  );
}

/**
 * Whether the box's caret stands at the end of a row, shown there rather than at the next row's
 * start: moved to its row's start and back to the row's end, it comes back to where it was. It is
 * put back where it was either way.
 */
function atRowEnd(el: HTMLTextAreaElement): boolean {
  const at = el.selectionStart;
  const selection = document.getSelection();
  if (!selection || at !== el.selectionEnd) return false;
  selection.modify("move", "backward", "lineboundary");
  if (el.selectionStart === at) return false;
  selection.modify("move", "forward", "lineboundary");
  if (el.selectionStart === at) return true;
  el.setSelectionRange(at, at);
  return false;
}

/**
 * Puts the caret at the end of the row that holds the character before `at`, as End does, so that
 * it shows at that row's end; at `at` itself where that row ends elsewhere.
 */
function toRowEnd(el: HTMLTextAreaElement, at: number) {
  const selection = document.getSelection();
  if (!selection || document.activeElement !== el) return;
  el.setSelectionRange(at - 1, at - 1);
  selection.modify("move", "forward", "lineboundary");
  if (el.selectionStart !== at) el.setSelectionRange(at, at);
}

// What a box of dir="auto" has from the browser: each line takes the direction of its first letter.
const FOLLOWS_TEXT = { unicodeBidi: "plaintext" } as const;

const BOX_CLASS =
  "block w-full resize-none overflow-hidden border-0 bg-transparent p-0 [font:inherit] text-inherit outline-none";
