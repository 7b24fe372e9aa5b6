// A long text in an editor that holds the whole text in its own document and draws only the lines
// in view, so every key and every selection reaches the whole text at the cost of the lines shown.
// It is set up as a plain text box: the page's font and colours, wrapped lines, no gutter, no
// highlighting, the keys of a plain box and an undo history over exact earlier texts.
import { useEffect, useLayoutEffect, useRef } from "react";
import {
  Compartment,
  EditorState,
  RangeSetBuilder,
  type Extension,
  type Text,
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
  deleteCharBackwardStrict,
  history,
  historyKeymap,
  insertNewline,
  redo,
  selectCharBackwardLogical,
  selectCharForwardLogical,
  standardKeymap,
} from "@codemirror/commands";
import { matchPattern } from "./findText";
import {
  applyChanges,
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
  /** Matches of the find box's query, marked as in the other text views. */
  query?: string;
  onBlur?: () => void;
  /** Escape leaves the box, and goes no further. */
  blurOnEscape?: boolean;
}

/**
 * A key that moves by characters in the text's order, as a plain box does, not in the order they
 * are drawn: left goes back in a left-to-right line and forward in a right-to-left one.
 */
const byLineDirection =
  (ltr: Command, rtl: Command): Command =>
  (view) =>
    (view.textDirectionAt(view.state.selection.main.head) === Direction.LTR
      ? ltr
      : rtl)(view);

// A plain box neither indents a new line nor deletes a run of spaces as one; Ctrl+Shift+Z redoes
// on every system.
const PLAIN_KEYS = [
  {
    key: "ArrowLeft",
    run: byLineDirection(cursorCharBackwardLogical, cursorCharForwardLogical),
    shift: byLineDirection(selectCharBackwardLogical, selectCharForwardLogical),
    preventDefault: true,
  },
  {
    key: "ArrowRight",
    run: byLineDirection(cursorCharForwardLogical, cursorCharBackwardLogical),
    shift: byLineDirection(selectCharForwardLogical, selectCharBackwardLogical),
    preventDefault: true,
  },
  { key: "Mod-Shift-z", run: redo, preventDefault: true },
  { key: "Enter", run: insertNewline, shift: insertNewline },
  {
    key: "Backspace",
    run: deleteCharBackwardStrict,
    shift: deleteCharBackwardStrict,
    preventDefault: true,
  },
];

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

  const stateFor = (text: string) => {
    const p = latest.current;
    const editable = p.onChange !== undefined;
    return EditorState.create({
      doc: text,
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
              keymap.of([...PLAIN_KEYS, ...standardKeymap, ...historyKeymap]),
              EditorView.updateListener.of(sendChanges),
            ]
          : [EditorState.readOnly.of(true), EditorView.editable.of(false)],
        EditorView.domEventHandlers({
          // A plain box copies and cuts nothing without a selection, where the editor would take
          // the caret's line.
          copy: emptyCopy,
          cut: emptyCopy,
          blur: () => latest.current.onBlur?.(),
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

  const sendChanges = (update: ViewUpdate) => {
    if (!update.docChanged) return;
    const changes: TextChange[] = [];
    update.changes.iterChanges((from, to, _fromB, _toB, inserted) =>
      changes.push({ from, to, insert: inserted.toString() }),
    );
    plain.current = applyChanges(plain.current, changes);
    given.current = plain.current;
    latest.current.onChange?.(plain.current);
  };

  useLayoutEffect(() => {
    const parent = host.current;
    if (!parent) return;
    const editor = new EditorView({ state: stateFor(props.text), parent });
    editor.dom.style.height = `${props.height}px`;
    inside.current = paddingInside(editor.dom);
    editor.dispatch({ effects: padding.current.reconfigure(inside.current) });
    view.current = editor;
    if (props.autoFocus) editor.focus();
    return () => {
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
    plain.current = plainLineEnds(props.text);
    const { anchor, head } = editor.state.selection.main;
    const next = stateFor(props.text);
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
