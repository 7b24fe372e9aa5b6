import {
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type TextareaHTMLAttributes,
} from "react";
import { GrowingTextArea } from "./GrowingTextArea";
import {
  isTyping,
  spliceBetween,
  TextHistory,
  type TextSelection,
} from "./textHistory";
import {
  needsWindow,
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

const fitHeight = (el: HTMLTextAreaElement) => {
  el.style.height = "auto";
  el.style.height = `${el.scrollHeight}px`;
};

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

/** Undo or redo asked for by the keyboard, as the browser reads its keys. */
function historyKey(e: KeyboardEvent<HTMLTextAreaElement>) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const key = e.key.toLowerCase();
  if (key === "z") return e.shiftKey ? "redo" : "undo";
  if (key === "y" && !e.shiftKey) return "redo";
  return null;
}

/**
 * The window's box is left to the browser (uncontrolled): typing changes only the window's
 * slice, and the whole text is the unchanged text around it plus the box's value. Undo and
 * redo are this editor's own, over the whole text.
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
  const metrics = useRef({ lineHeight: 18, charsPerRow: 80 });
  const text = useRef(value);
  const win = useRef<TextWindow>({
    start: 0,
    end: 0,
    rowsBefore: 0,
    rowsAfter: 0,
  });
  // The text around the window and the box's last value: a key joins them without reading the
  // whole text, which after the last key is a join not yet laid out as one string.
  const around = useRef({ before: "", slice: "", after: "" });
  const history = useRef(new TextHistory());
  // The selection an edit replaces, taken before the browser applies it.
  const pending = useRef<{ selection: TextSelection; typing: boolean } | null>(
    null,
  );
  const caret = useRef<TextSelection | null>(null);
  const scrollTo = useRef<"start" | "end" | "caret" | null>(null);
  // Each new window renders its spacers and fills the box once.
  const [shown, setShown] = useState(win.current);

  const viewRows = () =>
    Math.max(10, Math.ceil(height / metrics.current.lineHeight));

  const selectionOf = (el: HTMLTextAreaElement): TextSelection => ({
    start: win.current.start + el.selectionStart,
    end: win.current.start + el.selectionEnd,
    backward: el.selectionDirection === "backward",
  });

  // A new window keeps the selection where it was in the text, or takes the one given.
  const place = (
    pick: (blocks: TextBlock[]) => TextWindow,
    selection?: TextSelection,
  ) => {
    const el = area.current;
    caret.current =
      selection ??
      (el && document.activeElement === el ? selectionOf(el) : null);
    win.current = pick(textBlocks(text.current, metrics.current.charsPerRow));
    setShown(win.current);
  };

  const placeOver = (selection: TextSelection) => {
    const focus = selection.backward ? selection.start : selection.end;
    place(
      (blocks) =>
        windowOver(blocks, selection.start, selection.end, focus, viewRows()),
      selection,
    );
  };

  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    const w = win.current;
    around.current = {
      before: text.current.slice(0, w.start),
      slice: text.current.slice(w.start, w.end),
      after: text.current.slice(w.end),
    };
    el.value = around.current.slice;
    fitHeight(el);
    const at = caret.current;
    caret.current = null;
    if (at && at.start >= w.start && at.end <= w.end)
      el.setSelectionRange(
        at.start - w.start,
        at.end - w.start,
        at.backward ? "backward" : "forward",
      );
    const outer = scroller.current;
    const where = scrollTo.current;
    scrollTo.current = null;
    if (!outer || where === null) return;
    if (where === "caret" && at) {
      // The caret's row, estimated from its share of the window's text.
      const share = (at.start - w.start) / Math.max(1, w.end - w.start);
      outer.scrollTop = Math.max(
        0,
        el.offsetTop + share * el.offsetHeight - outer.clientHeight / 2,
      );
    } else outer.scrollTop = where === "end" ? outer.scrollHeight : 0;
  }, [shown]);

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
    place((blocks) => windowAt(blocks, firstRow, viewRows()));
  }, [value]);

  const onScroll = () => {
    const el = scroller.current;
    const box = area.current;
    if (!el || !box) return;
    const w = win.current;
    const top = box.offsetTop;
    const bottom = top + box.offsetHeight;
    const above = el.scrollTop < top && w.start > 0;
    const below =
      el.scrollTop + el.clientHeight > bottom && w.end < text.current.length;
    if (!above && !below) return;
    const firstRow = Math.floor(el.scrollTop / metrics.current.lineHeight);
    place((blocks) => windowAt(blocks, firstRow, viewRows()));
  };

  // A selection whose moving end comes close to the window's edge takes the window along.
  const followCaret = () => {
    const el = area.current;
    if (!el) return;
    const w = win.current;
    const focus =
      el.selectionDirection === "backward"
        ? el.selectionStart
        : el.selectionEnd;
    const nearStart = w.start > 0 && focus < 200;
    const nearEnd =
      w.end < text.current.length && el.value.length - focus < 200;
    if (nearStart || nearEnd) placeOver(selectionOf(el));
  };

  const stepHistory = (which: "undo" | "redo") => {
    const done =
      which === "undo"
        ? history.current.undo(text.current)
        : history.current.redo(text.current);
    if (!done) return;
    text.current = done.text;
    onChange(done.text);
    scrollTo.current = "caret";
    placeOver(done.selection);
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
      pending.current = {
        selection: selectionOf(el),
        typing: isTyping(e.inputType),
      };
    };
    el.addEventListener("beforeinput", before);
    return () => el.removeEventListener("beforeinput", before);
  });

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    box.onKeyDown?.(e);
    const step = historyKey(e);
    if (step) {
      e.preventDefault();
      stepHistory(step);
      return;
    }
    if (NAVIGATION_KEYS.has(e.key)) history.current.close();
    // Ctrl+Home and Ctrl+End reach the text's ends, not only the window's.
    const mod = e.ctrlKey || e.metaKey;
    if (!mod || e.shiftKey || (e.key !== "Home" && e.key !== "End")) return;
    e.preventDefault();
    const at = e.key === "End" ? text.current.length : 0;
    scrollTo.current = at !== 0 ? "end" : "start";
    place((blocks) => windowAround(blocks, at, viewRows()), {
      start: at,
      end: at,
    });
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
      pending.current?.typing ?? true,
    );
    pending.current = null;
    fitHeight(el);
    onChange(whole);
  };

  const rowsPx = (rows: number) => rows * metrics.current.lineHeight;
  return (
    <div
      ref={scroller}
      onScroll={onScroll}
      style={{ height }}
      className={`${className} overflow-y-auto`}
    >
      <div style={{ height: rowsPx(shown.rowsBefore) }} />
      <textarea
        {...box}
        ref={area}
        onChange={(e) => typed(e.currentTarget)}
        onKeyDown={onKeyDown}
        onKeyUp={followCaret}
        onMouseDown={() => history.current.close()}
        onMouseUp={followCaret}
        className="block w-full resize-none overflow-hidden border-0 bg-transparent p-0 [font:inherit] text-inherit outline-none"
      />
      <div style={{ height: rowsPx(shown.rowsAfter) }} />
    </div>
  );
}
