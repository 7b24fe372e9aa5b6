// The undo history of a windowed text box. The browser's own history of the box holds the
// editor's fills of its window as well as the user's edits, so it cannot be trusted; this one
// holds the user's edits only, as changes of the whole text, and groups them as the browser groups
// a plain box's: typing, line breaks and Delete at the caret join one step; Backspace joins it only
// right after another Backspace in Chromium (WebKit's editing joins it to any run); in Chromium a
// Backspace or Delete that joins a run ends it where it deletes a line break, empties a line or
// the text on one side of where lines were joined, and so does a key typed into an empty last
// line; a text committed by an input method joins the step and ends it; a paste or a cut is a
// step of its own; moving the caret, undo and redo end the run. An undo gives back the selection
// the step began from, or where Chromium's box moved that start (see `lineBreakAnchor`).

/**
 * A selection in the whole text; `backward` when its moving end is its start; `rowEnd` when it is a
 * caret shown at the end of a row rather than at the start of the next, where the row wraps.
 */
export interface TextSelection {
  start: number;
  end: number;
  backward?: boolean;
  rowEnd?: boolean;
}

/** The text from `at` to `at + removed.length` replaced by `inserted`. */
export interface Splice {
  at: number;
  removed: string;
  inserted: string;
}

/**
 * How an edit joins the steps: `insert` a key's character or line break, `backspace` and
 * `forward` a character deleted by Backspace or Delete, `commit` a text an input method commits,
 * `delete` any other deletion at the caret (a word, a line), `other` a paste, cut or drop.
 */
export type EditKind =
  "insert" | "backspace" | "forward" | "commit" | "delete" | "other";

interface Step {
  splices: Splice[];
  before: TextSelection;
  after: TextSelection;
  /** Typing and deleting at the caret may still join this step. */
  open: boolean;
  /** The kind of its last edit. */
  last: EditKind;
  /**
   * Where an undo puts the caret instead of at `before`, in the text the step began from; null
   * when Chromium lost the step's start.
   */
  anchor?: number | null;
  /** The anchor a key typed next would give the step: see `lineBreakAnchor`. */
  pendingAnchor?: number | null;
  /** The part in the text the step began from, or null. */
  part: number | null;
}

/** The oldest steps go beyond this many, as in the browser's own history. */
const MAX_STEPS = 1000;

export const applySplice = (text: string, s: Splice) =>
  text.slice(0, s.at) + s.inserted + text.slice(s.at + s.removed.length);

const inverse = (s: Splice): Splice => ({
  at: s.at,
  removed: s.inserted,
  inserted: s.removed,
});

/**
 * The splice that turned `before` into `after`, given the selection the edit replaced: the text
 * before that selection's start and after its end cannot have changed, so the change is sought
 * between them (which places a deleted character among equal ones where it was deleted).
 */
export function spliceBetween(
  before: string,
  after: string,
  selStart: number,
  selEnd: number,
): Splice {
  const shortest = Math.min(before.length, after.length);
  let tail = 0;
  const tailCap = Math.min(before.length - selEnd, shortest);
  while (
    tail < tailCap &&
    before.charCodeAt(before.length - 1 - tail) ===
      after.charCodeAt(after.length - 1 - tail)
  )
    tail++;
  let head = 0;
  const headCap = Math.min(selStart, shortest - tail);
  while (head < headCap && before.charCodeAt(head) === after.charCodeAt(head))
    head++;
  return {
    at: head,
    removed: before.slice(head, before.length - tail),
    inserted: after.slice(head, after.length - tail),
  };
}

/** The kind of an edit from its input type; `keyed` when a key press brought it. */
export function editKind(inputType: string, keyed: boolean): EditKind {
  switch (inputType) {
    case "insertText":
      return keyed ? "insert" : "commit";
    case "insertLineBreak":
    case "insertParagraph":
    case "insertCompositionText":
      return "insert";
    case "deleteContentBackward":
      return "backspace";
    case "deleteContentForward":
      return "forward";
    case "deleteByCut":
    case "deleteByDrag":
      return "other";
    default:
      return inputType.startsWith("delete") ? "delete" : "other";
  }
}

/** Whose grouping of a plain box's edits the history follows. */
export type Engine = "chromium" | "webkit";

/** The engine this page runs in. */
export const pageEngine = (): Engine =>
  /Chrom(e|ium)\//.test(navigator.userAgent) ? "chromium" : "webkit";

/** Whether an edit of this kind joins an open step whose last edit was of kind `last`. */
function joins(kind: EditKind, last: EditKind, engine: Engine): boolean {
  if (kind === "backspace") return engine === "webkit" || last === "backspace";
  return kind === "insert" || kind === "forward" || kind === "commit";
}

const opens = (kind: EditKind) => kind !== "commit" && kind !== "other";

export const sameSelection = (a: TextSelection, b: TextSelection) =>
  a.start === b.start && a.end === b.end;

const atLineStart = (text: string, at: number) =>
  at === 0 || text[at - 1] === "\n";

const atLineEnd = (text: string, at: number) =>
  at === text.length || text[at] === "\n";

/** Whether an edit typed text at the caret (a key's character or a committed text). */
const typed = (kind: EditKind, splice: Splice) =>
  (kind === "insert" || kind === "commit") && !splice.inserted.includes("\n");

/**
 * A position in the text after the step, taken back to the text the step began from; one in or
 * after an edit's inserted text goes after what that edit replaced.
 */
function positionBefore(step: Step, at: number): number {
  let pos = at;
  for (let i = step.splices.length - 1; i >= 0; i--) {
    const { at: from, removed, inserted } = step.splices[i];
    if (pos >= from + inserted.length) pos += removed.length - inserted.length;
    else if (pos > from) pos = from + removed.length;
  }
  return pos;
}

/** Where the line holding `pos` began in the text the step began from. */
function lineStartBefore(step: Step, text: string, pos: number): number {
  // Only the span the step's edits cover differs from the text before it.
  const [first, ...rest] = step.splices;
  let from = first.at;
  let to = first.at + first.inserted.length;
  for (const { at, removed, inserted } of rest) {
    const shift = (p: number) =>
      p >= at + removed.length
        ? p + inserted.length - removed.length
        : Math.min(p, at);
    from = Math.min(shift(from), at);
    to = Math.max(shift(to), at + inserted.length);
  }
  let was = text.slice(from, to);
  for (let i = step.splices.length - 1; i >= 0; i--)
    was = applySplice(was, {
      ...inverse(step.splices[i]),
      at: step.splices[i].at - from,
    });
  const wasEnd = from + was.length;
  if (pos > wasEnd) {
    const lineBreak = text.lastIndexOf("\n", pos - wasEnd + to - 1);
    if (lineBreak >= to) return lineBreak + 1 - to + wasEnd;
  }
  if (pos > from) {
    const lineBreak = was.lastIndexOf("\n", Math.min(pos, wasEnd) - from - 1);
    if (lineBreak >= 0) return from + lineBreak + 1;
  }
  const end = Math.min(pos, from);
  return end === 0 ? 0 : text.lastIndexOf("\n", end - 1) + 1;
}

/**
 * Carries the caret back over an undone edit as Chromium's box moves it: a caret in a text stays
 * before text put back at it, while one that stood after a line break the undo takes away goes
 * after the text before that break, and so after text put back into it (`afterText`).
 */
function caretBack(
  caret: { at: number; afterText: boolean },
  { at, removed, inserted }: Splice,
  text: string,
) {
  if (caret.at >= at + inserted.length && caret.at > at) {
    if (caret.at > at + inserted.length) {
      caret.at += removed.length - inserted.length;
      return;
    }
    caret.afterText = inserted.endsWith("\n");
  } else if (caret.at > at) caret.afterText = false;
  else if (caret.at < at) return;
  caret.at = at;
  const intoText =
    caret.afterText &&
    at > 0 &&
    text[at - 1] !== "\n" &&
    !removed.includes("\n");
  if (intoText) caret.at += removed.length;
}

export class TextHistory {
  constructor(private readonly engine: Engine) {}

  private undos: Step[] = [];
  private redos: Step[] = [];

  /**
   * Where a deleted line break joined a line that was not empty onto the one before it: Chromium
   * keeps the text on the two sides apart until the caret moves. Null when there is none.
   */
  private seam: number | null = null;

  /** Where the text of a joined line stands apart in Chromium's box: the seam, kept on a move. */
  private part: number | null = null;

  /**
   * Records one edit: the change, the selection it replaced, the selection after it and the whole
   * text after it.
   */
  record(
    splice: Splice,
    before: TextSelection,
    after: TextSelection,
    kind: EditKind,
    text: string,
  ): void {
    if (splice.removed === "" && splice.inserted === "") return;
    this.redos = [];
    const part = this.part;
    this.follow(splice, after, text, kind);
    const last = this.undos.at(-1);
    if (
      last?.open &&
      sameSelection(last.after, before) &&
      joins(kind, last.last, this.engine)
    ) {
      last.splices.push(splice);
      last.after = after;
      last.last = kind;
      last.open = kind !== "commit" && !this.endsRun(kind, splice, after, text);
      if (last.pendingAnchor !== undefined && typed(kind, splice))
        last.anchor = last.pendingAnchor;
      last.pendingAnchor = this.lineBreakAnchor(last, after, text, part);
      return;
    }
    this.end();
    const step: Step = {
      splices: [splice],
      before,
      after,
      open: opens(kind),
      last: kind,
      part,
    };
    step.pendingAnchor = this.lineBreakAnchor(step, after, text, part);
    this.undos.push(step);
    if (this.undos.length > MAX_STEPS) this.undos.shift();
  }

  /**
   * Moves the seam and the part with an edit, or sets them where the edit joined two lines. The
   * edit is placed by the caret after it: among equal characters the splice may name another one.
   */
  private follow(
    { removed, inserted }: Splice,
    after: TextSelection,
    text: string,
    kind: EditKind,
  ) {
    const at = after.end - inserted.length;
    const moved = (p: number | null) =>
      p !== null && at <= p
        ? Math.max(at, p - removed.length) + inserted.length
        : p;
    // A pasted text of several lines keeps its last line apart from the text after it.
    const pastedLines = kind === "other" && inserted.includes("\n");
    if (!removed.includes("\n") && !pastedLines) {
      // A line break put where the lines were joined parts them again.
      const parted = at === this.seam && inserted.includes("\n");
      this.seam = parted ? null : moved(this.seam);
      this.part = moved(this.part);
      return;
    }
    const rightText = after.end < text.length && text[after.end] !== "\n";
    // Text typed over the line break goes into the left line's text, or the right one's when the
    // left is empty.
    const left = pastedLines ? after.end : at;
    const leftText = left > 0 && text[left - 1] !== "\n";
    this.seam = rightText && (leftText || !pastedLines) ? after.end : null;
    this.part = rightText && leftText ? after.end : null;
  }

  /**
   * Whether Chromium ends the run after an edit that joined it: a Backspace or Delete that deleted
   * a line break, left the caret in an empty line, or emptied its line's text before the seam
   * (Backspace) or after it (Delete); a key typed into an empty last line.
   */
  private endsRun(
    kind: EditKind,
    splice: Splice,
    after: TextSelection,
    text: string,
  ) {
    if (this.engine !== "chromium") return false;
    const at = after.end;
    if (kind === "insert") {
      const from = at - splice.inserted.length;
      return (
        at === text.length &&
        text[from - 1] === "\n" &&
        !splice.inserted.includes("\n")
      );
    }
    if (kind !== "backspace" && kind !== "forward") return false;
    if (splice.removed.includes("\n")) return true;
    const lineStart = atLineStart(text, at);
    const lineEnd = atLineEnd(text, at);
    if (lineStart && lineEnd) return true;
    return at === this.seam && (kind === "backspace" ? lineStart : lineEnd);
  }

  /**
   * Chromium's box holds each line's text apart from its line breaks, and the text on the two sides
   * of the seam apart. A line break put between two of these (not splitting a text) leaves the
   * caret where Chromium sees it otherwise than the step does: a key typed next makes that the
   * step's start, which after an undo is the start of the text after the caret as it stood before
   * the step, or the line break after the caret when the line ends there.
   */
  private lineBreakAnchor(
    step: Step,
    after: TextSelection,
    text: string,
    part: number | null,
  ): number | null | undefined {
    const { inserted, removed } = step.splices[step.splices.length - 1];
    if (this.engine !== "chromium" || inserted !== "\n") return;
    const at = after.end - 1;
    const lineStart = atLineStart(text, at);
    const lineEnd = atLineEnd(text, after.end);
    // A selection deleted across lines leaves the two lines' texts apart.
    const parted = removed.includes("\n") || at === part;
    if (!lineStart && !lineEnd && !parted) return;
    // At the end of the text the caret stands before a line break of the step's own, which an undo
    // takes away; Chromium keeps the step's start unless that line was empty.
    if (after.end === text.length) return lineStart ? null : undefined;
    const pos = positionBefore(step, after.end);
    if (lineEnd) return pos;
    const start = lineStartBefore(step, text, pos);
    return step.part !== null && step.part > start && step.part <= pos
      ? step.part
      : start;
  }

  /** Ends the run of typing: the next edit starts a step of its own. */
  close(): void {
    this.seam = null;
    this.end();
  }

  /**
   * A node left the page. Chromium ends a plain box's run of typing then, wherever the node was
   * (a toast going away, say); the caret stays, and so does the seam.
   */
  nodeRemoved(): void {
    if (this.engine === "chromium") this.end();
  }

  private end(): void {
    const last = this.undos.at(-1);
    if (last) last.open = false;
  }

  /** The text and selection before the last step, or null when there is nothing to undo. */
  undo(text: string): { text: string; selection: TextSelection } | null {
    const step = this.undos.pop();
    if (!step) return null;
    this.seam = null;
    this.part = null;
    step.open = false;
    this.redos.push(step);
    let next = text;
    const caret = {
      at: step.after.end,
      afterText: step.splices[step.splices.length - 1].inserted.endsWith("\n"),
    };
    for (let i = step.splices.length - 1; i >= 0; i--) {
      next = applySplice(next, inverse(step.splices[i]));
      caretBack(caret, step.splices[i], next);
    }
    return {
      text: next,
      selection: this.undoneSelection(step, next, caret.at),
    };
  }

  /**
   * The selection an undo gives back: the one the step began from, or the anchor a key typed after
   * a line break gave it. Where Chromium cannot put the caret there (after a line break ending the
   * text, or at an anchor the undo took away), it leaves the caret where the undo moved it: `caret`.
   */
  private undoneSelection(
    step: Step,
    text: string,
    caret: number,
  ): TextSelection {
    const { before, anchor } = step;
    if (this.engine !== "chromium") return before;
    const pastEnd =
      before.start === before.end &&
      before.start === text.length &&
      text.endsWith("\n");
    if (anchor === null || pastEnd) return { start: caret, end: caret };
    return typeof anchor === "number" ? { start: anchor, end: anchor } : before;
  }

  /** The text and selection after the last undone step, or null when there is none. */
  redo(text: string): { text: string; selection: TextSelection } | null {
    const step = this.redos.pop();
    if (!step) return null;
    this.seam = null;
    this.part = null;
    this.undos.push(step);
    let next = text;
    for (const splice of step.splices) next = applySplice(next, splice);
    return { text: next, selection: step.after };
  }

  clear(): void {
    this.seam = null;
    this.part = null;
    this.undos = [];
    this.redos = [];
  }
}
