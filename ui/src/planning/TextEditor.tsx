// A long text in an editor that holds the whole text in its own document and draws only the lines
// in view, so every key and every selection reaches the whole text at the cost of the lines shown.
// It is set up as a plain text box: the page's font and colours, wrapped lines, no gutter, no
// highlighting, the keys of a plain box and an undo history over exact earlier texts.
import { useEffect, useLayoutEffect, useRef } from "react";
import { flushSync } from "react-dom";
import {
  Compartment,
  type ChangeSet,
  EditorSelection,
  EditorState,
  RangeSetBuilder,
  Text,
  type Extension,
} from "@codemirror/state";
import {
  Decoration,
  Direction,
  EditorView,
  keymap,
  MatchDecorator,
  placeholder as placeholderText,
  ViewPlugin,
  type Command,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import {
  cursorCharBackwardLogical,
  cursorCharForwardLogical,
  history,
  historyKeymap,
  insertNewline,
  redo,
  selectCharBackwardLogical,
  selectCharForwardLogical,
  standardKeymap,
} from "@codemirror/commands";
import { addUnsavedField } from "../store";
import { matchPattern } from "./findText";
import { pastingAside, primaryPaste } from "./primaryPaste";
import { primarySelection } from "./primarySelection";
import { cursorPage, cursorRow, selectPage, selectRow } from "./rowMotion";
import {
  applyChanges,
  backspaceLength,
  plainLineEnds,
  textDirection,
  type TextChange,
} from "./longText";

export interface TextEditorProps {
  text: string;
  /** Where each edit's whole text goes; without it the text is shown, not edited. */
  onChange?: (text: string) => void;
  /** The frame and text style of the box. */
  className: string;
  height: number;
  id?: string;
  "aria-label"?: string;
  dir?: "auto" | "ltr" | "rtl";
  spellCheck?: boolean;
  placeholder?: string;
  autoFocus?: boolean;
  /** Where the caret starts, as an offset into the text. */
  caret?: number;
  /** Matches of the find box's query, marked as in the other text views. */
  query?: string;
  onBlur?: () => void;
  /** Escape leaves the box, and goes no further. */
  blurOnEscape?: boolean;
}

/**
 * A key that moves in the text's order, as a plain box does, not in the order the characters are
 * drawn: left goes back in a box of left-to-right direction and forward in one of right-to-left,
 * whatever the direction of the line. The key is taken also where there is no further to go: the
 * library's own binding would then move in drawn order, into a line's run of the other direction.
 */
const byBoxDirection =
  (ltr: Command, rtl: Command): Command =>
  (view) => {
    (view.textDirection === Direction.LTR ? ltr : rtl)(view);
    return true;
  };

/** Backspace as in a plain box: an emoji sequence goes whole, an accent apart from its letter. */
const deleteBackward: Command = (view) => {
  const { state } = view;
  const edit = state.changeByRange((range) => {
    if (!range.empty)
      return {
        changes: { from: range.from, to: range.to },
        range: EditorSelection.cursor(range.from),
      };
    const line = state.doc.lineAt(range.head);
    // The longest cluster Backspace takes whole is a few dozen code units.
    const before = state.doc.sliceString(
      Math.max(line.from, range.head - 64),
      range.head,
    );
    const from =
      range.head - (before ? backspaceLength(before) : Math.min(1, range.head));
    return {
      changes: { from, to: range.head },
      range: EditorSelection.cursor(from),
    };
  });
  if (edit.changes.empty) return false;
  view.dispatch(
    state.update(edit, { scrollIntoView: true, userEvent: "delete.backward" }),
  );
  return true;
};

// A plain box neither indents a new line nor deletes a run of spaces as one; Ctrl+Shift+Z redoes
// on every system.
const PLAIN_KEYS = [
  { key: "Mod-Shift-z", run: redo, preventDefault: true },
  {
    key: "ArrowLeft",
    run: byBoxDirection(cursorCharBackwardLogical, cursorCharForwardLogical),
    shift: byBoxDirection(selectCharBackwardLogical, selectCharForwardLogical),
    preventDefault: true,
  },
  {
    key: "ArrowRight",
    run: byBoxDirection(cursorCharForwardLogical, cursorCharBackwardLogical),
    shift: byBoxDirection(selectCharForwardLogical, selectCharBackwardLogical),
    preventDefault: true,
  },
  { key: "ArrowUp", run: cursorRow(false), shift: selectRow(false) },
  { key: "ArrowDown", run: cursorRow(true), shift: selectRow(true) },
  { key: "PageUp", run: cursorPage(false), shift: selectPage(false) },
  { key: "PageDown", run: cursorPage(true), shift: selectPage(true) },
  { key: "Enter", run: insertNewline, shift: insertNewline },
  {
    key: "Backspace",
    run: deleteBackward,
    shift: deleteBackward,
    preventDefault: true,
  },
];

/**
 * Text the page inserts outside an input method (a key's letter, a committed text) goes where the
 * editor's selection is. Left to the browser it would edit the lines drawn, where the page's
 * selection is: a selection that reaches past them (the caret scrolled away, a long line drawn in
 * part) would lose or keep the wrong text.
 */
const typedText = (e: InputEvent, view: EditorView) => {
  if (e.inputType !== "insertText" || e.isComposing || !e.data) return false;
  e.preventDefault();
  view.dispatch(view.state.replaceSelection(e.data), {
    scrollIntoView: true,
    userEvent: "input.type",
  });
  return true;
};

/**
 * Text input while the focus is elsewhere changes nothing, as in a plain box: after a click on a
 * button WebKitGTK keeps the page's selection in the editor and edits there what is typed, pasted
 * or cut next.
 */
const unfocused = (e: Event, view: EditorView) => {
  if (view.root.activeElement === view.contentDOM) return false;
  e.preventDefault();
  return true;
};

/**
 * The page's selection leaves the text with the focus, as a plain box's does. WebKitGTK keeps it
 * in the lines drawn after a click on a button; a Select All from there would select those lines
 * alone and move the focus back into the text. A focus that leaves the window keeps it.
 */
const dropPageSelection = (view: EditorView) => {
  const selection = document.getSelection();
  if (
    document.hasFocus() &&
    selection?.anchorNode &&
    view.contentDOM.contains(selection.anchorNode)
  )
    selection.removeAllRanges();
};

const emptyCopy = (e: ClipboardEvent, view: EditorView) => {
  if (!view.state.selection.main.empty) return false;
  e.preventDefault();
  return true;
};

const PLAIN_BOX = EditorView.theme({
  // A box that the user resizes by its grip clips what overflows it.
  "&": { overflow: "hidden" },
  "&.cm-focused": { outline: "none" },
  ".cm-scroller": {
    fontFamily: "inherit",
    lineHeight: "inherit",
    overflow: "auto",
  },
  // Rows wrap as a plain box's do: spaces at a row's end hang there.
  ".cm-content": {
    caretColor: "currentColor",
    whiteSpace: "pre-wrap",
    overflowWrap: "break-word",
  },
  ".cm-placeholder": { color: "var(--color-fg3)" },
});

/** The whole text's direction, from its first letter, as a plain box of `dir="auto"` takes it. */
function docDirection(doc: Text): "ltr" | "rtl" {
  for (const lines = doc.iter(); !lines.next().done;) {
    const dir = textDirection(lines.value);
    if (dir) return dir;
  }
  return "ltr";
}

// Each line takes its own direction from its first letter, as in a plain box of `dir="auto"`.
const AUTO_LINE = Decoration.line({ attributes: { dir: "auto" } });

function autoLines(view: EditorView): DecorationSet {
  const lines = new RangeSetBuilder<Decoration>();
  const { from, to } = view.viewport;
  for (let pos = from; pos <= to;) {
    const line = view.state.doc.lineAt(pos);
    lines.add(line.from, line.from, AUTO_LINE);
    pos = line.to + 1;
  }
  return lines.finish();
}

const lineDirections = ViewPlugin.fromClass(
  class {
    lines: DecorationSet;
    constructor(view: EditorView) {
      this.lines = autoLines(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.viewportChanged)
        this.lines = autoLines(update.view);
    }
  },
  { decorations: (plugin) => plugin.lines },
);

function followsText(): Extension {
  return [
    EditorView.contentAttributes.compute(["doc"], (state) => ({
      dir: docDirection(state.doc),
    })),
    EditorView.perLineTextDirection.of(true),
    lineDirections,
  ];
}

const FIND_MARK = Decoration.mark({ tagName: "mark", class: "wv-search" });

/** Marks the query's matches in the lines drawn, as they are drawn. */
function findMarks(query: string): Extension {
  if (query === "") return [];
  const matches = new MatchDecorator({
    regexp: matchPattern(query),
    decoration: FIND_MARK,
  });
  return ViewPlugin.fromClass(
    class {
      marks: DecorationSet;
      constructor(view: EditorView) {
        this.marks = matches.createDeco(view);
      }
      update(update: ViewUpdate) {
        this.marks = matches.updateDeco(update, this.marks);
      }
    },
    { decorations: (plugin) => plugin.marks },
  );
}

/**
 * Keys up and down keep the column they started from, as in a plain box, also when the editor
 * reads back from the page a selection it already had (after the view scrolled its line away).
 */
const keepColumn = EditorState.transactionFilter.of((tr) => {
  const before = tr.startState.selection.main;
  const after = tr.selection?.main;
  if (
    tr.docChanged ||
    !after ||
    before.goalColumn === undefined ||
    after.goalColumn !== undefined ||
    before.anchor !== after.anchor ||
    before.head !== after.head
  )
    return tr;
  return [tr, { selection: tr.startState.selection }];
});

/**
 * Selections as a plain box makes them: an undo or redo gives one back without the column keys
 * up and down kept, and one made by a double or triple click runs forward from its start (the
 * library lets Shift and an arrow extend it from either end).
 */
const plainSelections = EditorState.transactionFilter.of((tr) => {
  const selection = tr.selection;
  const history = tr.isUserEvent("undo") || tr.isUserEvent("redo");
  if (
    !selection ||
    !selection.ranges.some(
      (range) =>
        range.undirectional || (history && range.goalColumn !== undefined),
    )
  )
    return tr;
  const plain = EditorSelection.create(
    selection.ranges.map((range) =>
      EditorSelection.range(
        range.anchor,
        range.head,
        history ? undefined : range.goalColumn,
        range.bidiLevel ?? undefined,
        range.assoc,
      ),
    ),
    selection.mainIndex,
  );
  return [tr, { selection: plain, sequential: true }];
});

/** The box's padding, moved inside the text so that a press on it lands in the text. */
function paddingInside(dom: HTMLElement): Extension {
  const { paddingTop, paddingRight, paddingBottom, paddingLeft } =
    getComputedStyle(dom);
  dom.style.padding = "0";
  return EditorView.theme({
    ".cm-content": { padding: `${paddingTop} 0 ${paddingBottom}` },
    ".cm-line": { padding: `0 ${paddingRight} 0 ${paddingLeft}` },
  });
}

// The pause in typing after which the whole text goes to the box's owner.
const SEND_PAUSE_MS = 300;

export function TextEditor(props: TextEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  // The props the editor's handlers read: they are set up once.
  const latest = useRef(props);
  latest.current = props;
  // The text as last given or sent, and the editor's text with plain line ends, which each edit
  // changes in place of reading the whole document back.
  const given = useRef(props.text);
  const plain = useRef(plainLineEnds(props.text));
  const find = useRef(new Compartment());
  const padding = useRef(new Compartment());
  const inside = useRef<Extension>([]);

  /** The editor's state for a text with plain line ends. */
  const stateFor = (text: string) => {
    const p = latest.current;
    const editable = p.onChange !== undefined;
    return EditorState.create({
      // Cut at its line feeds by the engine's plain split: the library's own cut tries each kind
      // of line end, which costs several times as much over 500,000 lines.
      doc: Text.of(text.split("\n")),
      extensions: [
        EditorView.lineWrapping,
        PLAIN_BOX,
        padding.current.of(inside.current),
        find.current.of(findMarks(p.query ?? "")),
        EditorView.editorAttributes.of({ class: p.className }),
        EditorView.contentAttributes.of({
          ...(p.id ? { id: p.id } : {}),
          ...(p["aria-label"] ? { "aria-label": p["aria-label"] } : {}),
          spellcheck: p.spellCheck ? "true" : "false",
        }),
        p.dir === "auto"
          ? followsText()
          : p.dir
            ? EditorView.contentAttributes.of({ dir: p.dir })
            : [],
        p.placeholder ? placeholderText(p.placeholder) : [],
        editable
          ? [
              history(),
              keepColumn,
              plainSelections,
              keymap.of([...PLAIN_KEYS, ...standardKeymap, ...historyKeymap]),
              primaryPaste,
              primarySelection,
              EditorView.updateListener.of(sendChanges),
            ]
          : [EditorState.readOnly.of(true), EditorView.editable.of(false)],
        EditorView.domEventHandlers({
          beforeinput: (e, editor) =>
            unfocused(e, editor) || typedText(e, editor),
          paste: unfocused,
          // A plain box copies and cuts nothing without a selection, where the editor would take
          // the caret's line.
          copy: emptyCopy,
          cut: (e, editor) => unfocused(e, editor) || emptyCopy(e, editor),
          blur: left,
          keydown: (e, editor) => {
            if (e.key !== "Escape" || !latest.current.blurOnEscape)
              return false;
            e.stopPropagation();
            editor.contentDOM.blur();
            return true;
          },
        }),
      ],
    });
  };

  // Edits not sent yet: joining a text of megabytes copies it, so the whole text is sent once
  // typing pauses and when the box is left, not on every key.
  const unsent = useRef<ChangeSet | null>(null);
  const sendTimer = useRef(0);

  // One function for the editor's life.
  const send = useRef(function send() {
    const changes = unsent.current;
    window.clearTimeout(sendTimer.current);
    if (!changes) return;
    unsent.current = null;
    const edits: TextChange[] = [];
    changes.iterChanges((from, to, _fromB, _toB, inserted) =>
      edits.push({ from, to, insert: inserted.toString() }),
    );
    plain.current = applyChanges(plain.current, edits);
    given.current = plain.current;
    latest.current.onChange?.(plain.current);
  }).current;

  const sendChanges = (update: ViewUpdate) => {
    if (!update.docChanged) return;
    unsent.current = unsent.current
      ? unsent.current.compose(update.changes)
      : update.changes;
    window.clearTimeout(sendTimer.current);
    // Drawn at once, so that an owner that reads its drawn text (a save) never reads it without
    // the keys just sent.
    sendTimer.current = window.setTimeout(() => flushSync(send), SEND_PAUSE_MS);
  };

  // What the box's owner does when it is left (a save) reads the text it was just sent. A focus
  // away only for a middle click's paste is no leaving: an owner would close the box.
  const left = (_e: FocusEvent, editor: EditorView) => {
    if (pastingAside(editor)) return;
    dropPageSelection(editor);
    flushSync(send);
    latest.current.onBlur?.();
  };

  useLayoutEffect(() => {
    const parent = host.current;
    if (!parent) return;
    const editor = new EditorView({ state: stateFor(plain.current), parent });
    editor.dom.style.height = `${props.height}px`;
    inside.current = paddingInside(editor.dom);
    editor.dispatch({ effects: padding.current.reconfigure(inside.current) });
    view.current = editor;
    if (props.caret !== undefined) {
      const at = Math.min(props.caret, editor.state.doc.length);
      editor.dispatch({ selection: { anchor: at }, scrollIntoView: true });
    }
    if (props.autoFocus) editor.focus();
    // Keys not sent yet are typed text the owner does not hold: whatever reads or saves the
    // owner's text first has them sent, and has the owner take them.
    const removeUnsent = addUnsavedField({
      holdsText: () => unsent.current !== null,
      handOn: () => flushSync(send),
    });
    return () => {
      removeUnsent();
      // A box closed or replaced while typing pauses still gives its owner every key.
      send();
      editor.destroy();
      view.current = null;
    };
    // The editor is made once; a new text or query reaches it below.
  }, []);

  // A text replaced from outside starts the editor anew, with a history of its own; the caret
  // keeps its offset within the new text.
  useLayoutEffect(() => {
    const editor = view.current;
    if (!editor || props.text === given.current) return;
    given.current = props.text;
    unsent.current = null;
    window.clearTimeout(sendTimer.current);
    plain.current = plainLineEnds(props.text);
    const { anchor, head } = editor.state.selection.main;
    const next = stateFor(plain.current);
    const end = next.doc.length;
    editor.setState(
      next.update({
        selection: { anchor: Math.min(anchor, end), head: Math.min(head, end) },
      }).state,
    );
  }, [props.text]);

  useEffect(() => {
    view.current?.dispatch({
      effects: find.current.reconfigure(findMarks(props.query ?? "")),
    });
  }, [props.query]);

  return <div ref={host} />;
}
