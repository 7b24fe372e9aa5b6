// Runs steps in a long card description and in a plain text box in the same page, and fails at the
// first step where they part. Each step runs in the card's editor and then in a plain box of the
// same width and font that holds the same text. Keys are pressed in both and must leave the same
// text and selection. A step of the pointer, a page key or an undo leaves the plain box nothing to
// redo of its own (its layout or its history differ): what the editor did is checked against what
// the step asks (a click places a caret, Shift+click keeps the anchor, a triple click selects its
// line, a page key moves the caret a page) and then carried over to the plain box. An undo or redo
// must give back an exact earlier text, and undoing everything the text as opened.
//
// A test file that imports this has a program and a browser of its own, and a page for each text
// it uses, kept open from test to test. The fuzz and the replays of its failures are spread over
// several files, which run side by side.
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { invoke, planningSession } from "./planning.mjs";
import { launchBrowser } from "./program.mjs";
import { eventually, toastWhile } from "./waits.mjs";

export const session = planningSession();

// Saving 500,000 lines through the bridge and the store: seconds on a quiet machine.
const SAVE_LIMIT_MS = 60_000;

const numbered = (count, line) =>
  Array.from({ length: count }, (_, i) => line(i));

// Each text, and how much of its start and end the plain box holds: a plain box lays out its
// whole text on every key, which over 500,000 lines takes seconds, so for the two largest it holds
// the first and last lines only, and a sequence keeps its scrolling within them. Where `first` is
// given, a sequence first runs with the plain box holding that much of each end (most stay near
// them, and a key there costs a fraction), and runs again with `held` if it goes further.
export const TEXTS = {
  "100,000 characters": {
    text: numbered(1_300, (i) =>
      numbered(10, (j) => `word${i * 10 + j}`).join(" "),
    ).join("\n"),
  },
  "5,001 lines": {
    text: numbered(5_001, (i) => `ln${i} ab`).join("\n"),
  },
  "500,000 lines": {
    text: numbered(500_000, (i) => `ln${i} ab`).join("\n"),
    held: 40_000,
  },
  "1 MB one line": {
    text: numbered(150_000, (i) => `w${i}`).join(" "),
    held: 120_000,
    first: 30_000,
  },
  "CRLF lines": {
    text: numbered(3_000, (i) => `line ${i} of a text with CRLF ends`).join(
      "\r\n",
    ),
  },
};
assert.ok(TEXTS["100,000 characters"].text.length >= 100_000);
assert.ok(TEXTS["1 MB one line"].text.length >= 1_000_000);
assert.ok(TEXTS["CRLF lines"].text.length >= 100_000);

// Most a sequence scrolls away from where Ctrl+Home or Ctrl+End took it, in pixels, when the
// plain box holds only the ends of the text.
const SCROLL_REACH = 12_000;

const PASTES = {
  ascii: "pasted text, 12",
  emoji: "😀👍🏽🇮🇱",
  hebrew: "שלום עולם",
  crlf: "one\r\ntwo\r\nthree",
  "10,000 lines": numbered(10_000, (i) => `p${i}`).join("\n"),
};

/** A seeded random source (mulberry32). */
function randomFrom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const TYPED = ["abc", "x", "endm", "ש", "😀", "a b", "שלום", "word"];
// Word moves follow the library's groups of characters, which meet a plain box's words but not at
// a line's ends: they are checked for their direction and carried over.
const WORD_MOVES = [
  "Control+ArrowLeft",
  "Control+ArrowRight",
  "Control+Shift+ArrowLeft",
  "Control+Shift+ArrowRight",
];
const WORD_KEYS = [...WORD_MOVES, "Control+Backspace", "Control+Delete"];
const PAGE_KEYS = ["PageUp", "PageDown", "Shift+PageUp", "Shift+PageDown"];

const ARROWS = [
  "Shift+ArrowLeft",
  "Shift+ArrowRight",
  "Shift+ArrowUp",
  "Shift+ArrowDown",
  "ArrowUp",
  "ArrowDown",
];

/** A random sequence of steps for the text. */
export function sequenceFor(seed, { held }) {
  const random = randomFrom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const count = (most) => 1 + Math.floor(random() * most);
  let scrolled = 0;
  const steps = [{ k: "click", x: random(), y: random() }];
  const length = 12 + Math.floor(random() * 16);
  while (steps.length < length) {
    const roll = random();
    if (roll < 0.14) steps.push({ k: "type", s: pick(TYPED) });
    else if (roll < 0.18) steps.push({ k: "press", key: "Enter", n: 1 });
    else if (roll < 0.24)
      steps.push({ k: "press", key: "Backspace", n: count(3) });
    else if (roll < 0.28)
      steps.push({ k: "press", key: "Delete", n: count(3) });
    else if (roll < 0.36)
      steps.push({ k: "press", key: pick(ARROWS), n: count(5) });
    else if (roll < 0.4) steps.push({ k: "press", key: pick(WORD_KEYS), n: 1 });
    else if (roll < 0.44) {
      steps.push({
        k: "press",
        key: pick([
          "Control+Home",
          "Control+End",
          "Control+Shift+Home",
          "Control+Shift+End",
          "Control+a",
        ]),
        n: 1,
      });
      scrolled = 0;
    } else if (roll < 0.48)
      steps.push({ k: "press", key: pick(PAGE_KEYS), n: count(2) });
    else if (roll < 0.53)
      steps.push({ k: "paste", s: pick(Object.keys(PASTES)) });
    else if (roll < 0.56) steps.push({ k: "press", key: "Control+x", n: 1 });
    else if (roll < 0.62)
      steps.push({ k: "press", key: "Control+z", n: count(3) });
    else if (roll < 0.66)
      steps.push({
        k: "press",
        key: pick(["Control+Shift+z", "Control+y"]),
        n: count(2),
      });
    else if (roll < 0.69)
      steps.push({ k: "commit", s: pick(["ש😀", "שלום", "é"]) });
    else if (roll < 0.78) {
      let dy =
        (30 + Math.floor(random() * 71)) * 100 * (random() < 0.5 ? -1 : 1);
      if (held && Math.abs(scrolled + dy) > SCROLL_REACH) dy = -dy;
      scrolled += dy;
      steps.push({ k: "wheel", dy });
    } else if (roll < 0.81)
      steps.push({ k: "click", x: random(), y: random(), shift: true });
    else if (roll < 0.84)
      steps.push({ k: "click", x: random(), y: random(), count: 3 });
    else if (roll < 0.87)
      steps.push({
        k: "drag",
        x: random(),
        y: random(),
        toX: random(),
        toY: random() * 1.3 - 0.15,
      });
    else if (roll < 0.9)
      steps.push({
        k: "drop",
        x: random(),
        y: random(),
        toX: random(),
        toY: random(),
      });
    else if (roll < 0.93) steps.push({ k: "pad", y: random() });
    else steps.push({ k: "click", x: random(), y: random() });
  }
  return steps;
}

// The pages of the texts stay open from test to test, each on its text's card: in a browser of this
// file's own, which the session does not close after each test.
let browser = null;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

/** The card's editor and a plain box beside it, in one page for all of a text's sequences. */
async function pageFor(name) {
  const { text } = TEXTS[name];
  const project = await invoke(session, "create_project", {
    input: { name: `Long ${name}`, directory: `/tmp/long-${Date.now()}` },
  });
  const card = await invoke(session, "create_card", {
    input: { project_id: project.id, kind: "note", title: "Long", body: text },
  });
  const page = await browser.newPage({
    viewport: { width: 1280, height: 800 },
  });
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.goto(session.program.url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(project.name, { exact: true })
    .click();
  await page.getByRole("button", { name: "Cards (Ctrl+2)" }).first().click();
  await page.evaluate(installProbe);
  return { page, project, card, name };
}

/**
 * The page's side, as window.__lt: the card's editor (found through the library's own link from
 * its content node), the plain box, and the checks run after each step.
 */
function installProbe() {
  const editorView = () => {
    const content = document.querySelector(
      '.cm-content[aria-label="Card description"]',
    );
    return content?.cmTile?.root?.view ?? null;
  };
  const plain = document.createElement("textarea");
  plain.id = "plain-box";
  plain.dir = "auto";
  plain.spellcheck = false;
  document.body.append(plain);
  // The plain box's text is the editor's with [cut.at, cut.at + cut.shift) left out; the seam is
  // found again by the text on either side of it.
  let cut = null;
  // Whether the editor's selection went into the text the plain box leaves out.
  let leftOutReached = false;
  let docs = [];
  let plains = [];
  const seamAt = () => {
    if (!cut) return null;
    const seam = cut.left + cut.right;
    const found = plain.value.indexOf(seam);
    // Deleted with what the editor deleted, the plain box holds the editor's whole text, until an
    // undo gives the seam back.
    if (found < 0) return null;
    if (plain.value.indexOf(seam, found + 1) >= 0)
      throw new Error("the plain box holds its seam twice");
    cut.at = found + cut.left.length;
    return cut;
  };
  const toPlain = (p) => {
    const c = seamAt();
    if (!c || p <= c.at) return p;
    if (p < c.at + c.shift) {
      leftOutReached = true;
      throw new Error(
        `the editor's selection reached the lines the plain box leaves out: ${p} in [${c.at}, ${c.at + c.shift})`,
      );
    }
    return p - c.shift;
  };
  const toWhole = (p) => {
    const c = seamAt();
    return c && p > c.at ? p + c.shift : p;
  };
  const selectionOf = (view) => {
    const { anchor, head } = view.state.selection.main;
    return { anchor, head };
  };
  const plainSelection = () => {
    const backward = plain.selectionDirection === "backward";
    const start = toWhole(plain.selectionStart);
    const end = toWhole(plain.selectionEnd);
    return backward
      ? { anchor: end, head: start }
      : { anchor: start, head: end };
  };
  const putPlainSelection = ({ anchor, head }) => {
    const a = toPlain(anchor);
    const h = toPlain(head);
    plain.setSelectionRange(
      Math.min(a, h),
      Math.max(a, h),
      h < a ? "backward" : "forward",
    );
  };
  // Whether a position is where a wrapped line breaks between two rows, as the editor lays it out.
  const atRowBreak = (view, pos) => {
    const line = view.state.doc.lineAt(pos);
    if (pos === line.from || pos === line.to) return false;
    const end = view.coordsAtPos(pos, -1);
    const start = view.coordsAtPos(pos, 1);
    return !!end && !!start && end.bottom <= start.top + 1;
  };
  // Whether the editor draws its head at the end of a wrapped row rather than at the start of the
  // next: a plain box given the offset alone draws it at the next row's start, and forgets which
  // side it was on when it gets the focus again.
  const headAtRowEnd = (view) => {
    const { head, assoc } = view.state.selection.main;
    return assoc < 0 && atRowBreak(view, head);
  };
  // The span of the whole lines from `from` to `to`, in either order.
  const linesBetween = (doc, from, to) => [
    doc.lineAt(Math.min(from, to)).from,
    doc.lineAt(Math.max(from, to)).to,
  ];
  // Whether a line from `from` to `to` is drawn in part: the editor leaves the far parts of a very
  // long line out, and wraps the part it draws from a point of its own, so its rows there break at
  // other characters than a plain box's.
  const drawnInPart = (view, from, to) => {
    const [start, end] = linesBetween(view.state.doc, from, to);
    return view.viewState.lineGaps.some(
      (gap) => gap.from >= start && gap.to <= end,
    );
  };
  const characters = new Intl.Segmenter(undefined, { granularity: "grapheme" });
  window.__lt = {
    view: editorView,
    /** A new sequence: the plain box takes the editor's text as opened. */
    start(held) {
      const view = editorView();
      const doc = view.state.doc;
      const style = getComputedStyle(view.contentDOM.querySelector(".cm-line"));
      // The line's width as laid out, fractions of a pixel included: a row wraps at it.
      const width = view.contentDOM
        .querySelector(".cm-line")
        .getBoundingClientRect().width;
      plain.style.cssText = `position:fixed;left:0;top:0;z-index:-1;opacity:0;height:300px;
        box-sizing:content-box;padding:0;border:0;overflow:hidden;resize:none;
        width:${width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)}px;
        font:${style.font};line-height:${style.lineHeight};letter-spacing:${style.letterSpacing}`;
      cut = null;
      leftOutReached = false;
      if (held && doc.length > 2 * held) {
        const text = doc.toString();
        const headEnd = text.lastIndexOf("\n", held) + 1 || held;
        const tailStart =
          text.indexOf("\n", text.length - held) + 1 || text.length - held;
        cut = {
          at: headEnd,
          shift: tailStart - headEnd,
          left: text.slice(headEnd - 40, headEnd),
          right: text.slice(tailStart, tailStart + 40),
        };
        plain.value = text.slice(0, headEnd) + text.slice(tailStart);
      } else plain.value = doc.toString();
      plain.setSelectionRange(0, 0);
      docs = [doc];
      plains = [plain.value];
      return doc.length;
    },
    focusEditor() {
      editorView().focus();
    },
    /**
     * Before a step: the text's length, the key that puts the plain box's head where the editor
     * draws its own, and the editor's selection. For a key, the editor first forgets its column
     * (`forget`) and last takes the focus.
     */
    beforeStep({ forget, focus }) {
      if (forget) this.forgetColumn();
      const view = editorView();
      const before = {
        length: view.state.doc.length,
        rowEnd: this.rowEndKey(),
        selection: selectionOf(view),
      };
      if (focus) view.focus();
      return before;
    },
    /**
     * The editor forgets the column that keys up and down kept from an earlier step: the plain
     * box forgets its own each time it gets the focus back.
     */
    forgetColumn() {
      const view = editorView();
      const { main } = view.state.selection;
      if (main.goalColumn === undefined) return;
      const selection = view.state.selection.constructor;
      view.dispatch({
        selection: selection.create([
          selection.range(
            main.anchor,
            main.head,
            undefined,
            undefined,
            main.assoc,
          ),
        ]),
        filter: false,
      });
    },
    /**
     * The key that puts the plain box's head where the editor draws its own, or null: also in a
     * line drawn in part, whose rows in the plain box end elsewhere.
     */
    rowEndKey() {
      const view = editorView();
      const { anchor, head } = selectionOf(view);
      if (!headAtRowEnd(view) || drawnInPart(view, head, head)) return null;
      return anchor === head ? "End" : "Shift+End";
    },
    /** Focuses the plain box; before `key` is pressed there, its head goes a character back. */
    focusPlain(key) {
      plain.focus();
      if (!key) return;
      const { anchor, head } = plainSelection();
      const before = plain.value.slice(
        Math.max(0, toPlain(head) - 64),
        toPlain(head),
      );
      const back =
        head - ([...characters.segment(before)].at(-1)?.segment.length ?? 1);
      putPlainSelection({
        anchor: anchor === head ? back : anchor,
        head: back,
      });
    },
    editorSelection() {
      return selectionOf(editorView());
    },
    plainHead() {
      return plainSelection().head;
    },
    /** Whether the plain box holds a selection whose head is at a wrapped row's break. */
    plainHeadAtBreak() {
      const { anchor, head } = plainSelection();
      return anchor !== head && atRowBreak(editorView(), head);
    },
    /** Where the editor parts from the plain box, or null. */
    compare() {
      const view = editorView();
      const doc = view.state.doc;
      const c = seamAt();
      const value = plain.value;
      const shift = c ? c.shift : 0;
      const at = c ? c.at : value.length;
      const same =
        doc.length === value.length + shift &&
        doc.sliceString(0, at) === value.slice(0, at) &&
        doc.sliceString(at + shift) === value.slice(at);
      const ours = selectionOf(view);
      const theirs = plainSelection();
      if (same && ours.anchor === theirs.anchor && ours.head === theirs.head)
        return null;
      let part = 0;
      const edited = doc.sliceString(0, Math.min(at, doc.length));
      while (part < at && edited[part] === value[part]) part++;
      return {
        selection: ours,
        plainSelection: theirs,
        lengths: [doc.length, value.length + shift],
        partsAt: part,
        editor: JSON.stringify(
          doc.sliceString(Math.max(0, part - 30), part + 30),
        ),
        plain: JSON.stringify(value.slice(Math.max(0, part - 30), part + 30)),
      };
    },
    /**
     * Where the editor parts from the plain box, or null; where they agree, notes the two texts,
     * for the undo and redo steps to come.
     */
    compareAndRecord() {
      const parted = this.compare();
      if (parted) return parted;
      const doc = editorView().state.doc;
      if (docs.at(-1) !== doc) {
        docs.push(doc);
        plains.push(plain.value);
      }
      return null;
    },
    /**
     * After an undo or redo: which earlier text the editor holds (-1 for none); the plain box
     * takes it and the editor's selection.
     */
    carryHistory() {
      const view = editorView();
      const doc = view.state.doc;
      const index = docs.findIndex((d) => d.eq(doc));
      if (index < 0) return -1;
      plain.value = plains[index];
      seamAt();
      putPlainSelection(selectionOf(view));
      return index;
    },
    openedLength() {
      return docs[0].length;
    },
    leftOutReached() {
      return leftOutReached;
    },
    /** Whether the editor holds the text as opened. */
    asOpened() {
      return docs[0].eq(editorView().state.doc);
    },
    /** The plain box takes the editor's selection. */
    carrySelection() {
      putPlainSelection(selectionOf(editorView()));
    },
    /** The plain box moves `[from, to)` of the old text to `at` of the new one, as a drop did. */
    carryMove(from, to, at) {
      const piece = plain.value.slice(toPlain(from), toPlain(to));
      plain.setRangeText("", toPlain(from), toPlain(to));
      const p = toPlain(at);
      plain.setRangeText(piece, p, p);
      putPlainSelection(selectionOf(editorView()));
    },
    /** The document position at a point, as the editor reads it. */
    posAt(x, y) {
      return editorView().posAtCoords({ x, y }, false);
    },
    /** The line around a position: [from, to], with its line break where one follows. */
    lineAround(pos) {
      const doc = editorView().state.doc;
      const line = doc.lineAt(pos);
      return [line.from, line.to < doc.length ? line.to + 1 : line.to];
    },
    /**
     * Whether the lines from `from` to `to` hold a letter of a right-to-left script, or the box
     * takes that direction from its text's first letter.
     */
    rightToLeftBetween(from, to) {
      const view = editorView();
      const { doc } = view.state;
      return (
        view.contentDOM.getAttribute("dir") === "rtl" ||
        /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]/.test(
          doc.sliceString(...linesBetween(doc, from, to)),
        )
      );
    },
    /** Whether a line from `from` to `to` is drawn in part. */
    drawnInPart(from, to) {
      return drawnInPart(editorView(), from, to);
    },
    onEdgeLine(pos, last) {
      const doc = editorView().state.doc;
      return doc.lineAt(pos).number === (last ? doc.lines : 1);
    },
    focused() {
      return editorView().hasFocus;
    },
    text() {
      return editorView().state.doc.toString();
    },
  };
}

/** The text as the editor holds it: its line ends all line feeds. */
const openedText = (name) => TEXTS[name].text.replace(/\r\n/g, "\n");

/**
 * Opens the card's pane on the text as first stored, with the plain box holding `held` characters
 * of each end of it (all of it for 0); answers the pane.
 */
export async function openCard(context, held = TEXTS[context.name].held ?? 0) {
  const { page, name } = context;
  const pane = page.getByRole("complementary", { name: "Card details" });
  const content = pane.locator('.cm-content[aria-label="Card description"]');
  // After a save the stored text is put back, and the page reloads its cards when it has the
  // focus again: the pane shows the text as first stored once it has.
  await eventually(
    async () => {
      await page.getByRole("article", { name: "Long" }).click();
      await content.waitFor();
      const length = await page.evaluate(
        () => window.__lt.view().state.doc.length,
      );
      if (length === openedText(name).length) return true;
      await closeCard(page);
      return false;
    },
    { what: "the card's text as first stored" },
  );
  await page.evaluate((held) => window.__lt.start(held), held);
  return { pane };
}

export const closeCard = (page) =>
  page.getByRole("button", { name: "Close details" }).click();

/**
 * Waits until the editor's view has come to rest (its scroll the same over two frames); answers
 * the part of its lines that the pane shows, where a pointer lands on its text.
 */
const editorInView = (page) =>
  eventually(
    () =>
      page.evaluate(async () => {
        const view = window.__lt.view();
        const scroller = view.scrollDOM;
        const frame = () => new Promise((r) => requestAnimationFrame(r));
        const before = scroller.scrollTop;
        await frame();
        await frame();
        if (scroller.scrollTop !== before) return null;
        const box = scroller.getBoundingClientRect();
        let pane = view.dom.parentElement;
        while (pane && !/auto|scroll/.test(getComputedStyle(pane).overflowY))
          pane = pane.parentElement;
        const shown = pane?.getBoundingClientRect() ?? box;
        const lines = view.contentDOM.getBoundingClientRect();
        const line = getComputedStyle(
          view.contentDOM.querySelector(".cm-line"),
        );
        const top = Math.max(box.top, shown.top, lines.top);
        const bottom = Math.min(box.bottom, shown.bottom, lines.bottom);
        if (bottom - top <= 20) return null;
        const padLeft = parseFloat(line.paddingLeft);
        return {
          x: lines.left + padLeft,
          width: scroller.clientWidth - padLeft - parseFloat(line.paddingRight),
          padding: lines.left + padLeft / 2,
          top,
          height: bottom - top,
          // Below the view: a drag that ends there scrolls it on.
          below: box.bottom + 30,
        };
      }),
    { what: "the editor's lines in view, at rest" },
  );

const pointAt = (view, x, y) => ({
  x: view.x + 2 + x * (view.width - 4),
  y:
    view.top +
    4 +
    Math.min(y, 1) * (view.height - 8) +
    Math.max(0, y - 1) * 200,
});

const setClipboard = (page, name) =>
  page.evaluate((text) => navigator.clipboard.writeText(text), PASTES[name]);

export const lt = (page, name, ...args) =>
  page.evaluate(([name, args]) => window.__lt[name](...args), [name, args]);

const HISTORY_KEYS = new Set(["Control+z", "Control+Shift+z", "Control+y"]);

/** A key or text the plain box takes as the editor did. */
async function keyStep(page, step) {
  switch (step.k) {
    case "type":
      return page.keyboard.type(step.s);
    case "commit":
      return page.keyboard.insertText(step.s);
    case "paste":
      return page.keyboard.press("Control+v");
    case "press":
      for (let i = 0; i < step.n; i++) await page.keyboard.press(step.key);
      return undefined;
    default:
      throw new Error(`no key step ${step.k}`);
  }
}

const KEY_KINDS = new Set(["type", "commit", "paste", "press"]);

/**
 * Runs a step in the editor and answers what the plain box is to do: "same" (the same keys),
 * "carry" (take the editor's selection), "move" (the editor moved a piece of text) or "none".
 * A key step starts from the editor's selection `keyFrom`, with the focus in the editor.
 */
async function editorStep(page, step, where, keyFrom) {
  if (KEY_KINDS.has(step.k)) {
    const before = keyFrom;
    if (step.k === "paste") await setClipboard(page, step.s);
    await keyStep(page, step);
    if (step.k !== "press") return { plain: "same" };
    if (HISTORY_KEYS.has(step.key)) return { plain: "history" };
    if (/Arrow(Up|Down)/.test(step.key)) {
      // Across lines of right-to-left text, or in a box of that direction, a plain box places the
      // caret by its own rules of direction, which the editor does not follow to the character
      // (it may not move at all); in a line drawn in part its rows are not the editor's. There
      // the key is checked for its direction and carried over.
      const after = await lt(page, "editorSelection");
      if (
        !(await lt(page, "rightToLeftBetween", before.head, after.head)) &&
        !(await lt(page, "drawnInPart", before.head, after.head))
      )
        return { plain: "same" };
      const down = step.key.endsWith("Down");
      const atEnd = await lt(page, "onEdgeLine", before.head, down);
      assert.ok(
        (down ? after.head > before.head : after.head < before.head) || atEnd,
        `${where}: ${step.key} moved the caret from ${before.head} to ${after.head}`,
      );
      return { plain: "carry" };
    }
    if (PAGE_KEYS.includes(step.key) || WORD_MOVES.includes(step.key)) {
      const after = await lt(page, "editorSelection");
      if (PAGE_KEYS.includes(step.key)) {
        const down = step.key.endsWith("Down");
        const moved = down
          ? after.head > before.head
          : after.head < before.head;
        // A page key on the text's first or last line has no page to move by.
        const atEnd = await lt(page, "onEdgeLine", before.head, down);
        assert.ok(
          moved || atEnd,
          `${where}: ${step.key} moved the caret from ${before.head} to ${after.head}`,
        );
      }
      if (step.key.includes("Shift+"))
        assert.equal(
          after.anchor,
          before.anchor,
          `${where}: ${step.key} kept the anchor`,
        );
      else
        assert.equal(
          after.anchor,
          after.head,
          `${where}: ${step.key} left a caret`,
        );
      return { plain: "carry" };
    }
    return { plain: "same" };
  }
  if (step.k === "wheel") {
    const view = await editorInView(page);
    await page.mouse.move(view.x + view.width / 2, view.top + view.height / 2);
    await page.mouse.wheel(0, step.dy);
    await editorInView(page);
    return { plain: "none" };
  }
  if (step.k === "bar") {
    await page.evaluate((at) => {
      const scroller = window.__lt.view().scrollDOM;
      scroller.scrollTop = at * (scroller.scrollHeight - scroller.clientHeight);
    }, step.at);
    await editorInView(page);
    return { plain: "none" };
  }
  const view = await editorInView(page);
  const before = await lt(page, "editorSelection");
  if (step.k === "click") {
    const { x, y } = pointAt(view, step.x, step.y);
    if (step.shift) await page.keyboard.down("Shift");
    await page.mouse.click(x, y, { clickCount: step.count ?? 1 });
    if (step.shift) await page.keyboard.up("Shift");
    const after = await lt(page, "editorSelection");
    if (step.shift)
      assert.equal(
        after.anchor,
        before.anchor,
        `${where}: Shift+click kept the anchor`,
      );
    else if (step.count === 3) {
      const [from, to] = await lt(
        page,
        "lineAround",
        Math.min(after.anchor, after.head),
      );
      assert.deepEqual(
        [
          Math.min(after.anchor, after.head),
          Math.max(after.anchor, after.head),
        ],
        [from, to],
        `${where}: a triple click selected its line`,
      );
    } else
      assert.equal(
        after.anchor,
        after.head,
        `${where}: a click placed a caret`,
      );
    return { plain: "carry" };
  }
  if (step.k === "pad") {
    await page.mouse.click(
      view.padding,
      view.top + 4 + step.y * (view.height - 8),
    );
    assert.ok(
      await lt(page, "focused"),
      `${where}: a click on the padding kept the focus`,
    );
    const after = await lt(page, "editorSelection");
    assert.equal(
      after.anchor,
      after.head,
      `${where}: a click on the padding placed a caret`,
    );
    return { plain: "carry" };
  }
  if (step.k === "drag") {
    const from = pointAt(view, step.x, step.y);
    const to = pointAt(view, step.toX, step.toY);
    // A press inside the selection would drag it: the drag starts from a caret. The press is
    // read where it lands: in a text too tall to be drawn to scale, the click can move the lines
    // a few pixels, as the editor stops drawing the line of the old caret.
    await page.mouse.click(from.x, from.y);
    await page.mouse.down();
    const pressed = (await lt(page, "editorSelection")).head;
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.mouse.up();
    const after = await lt(page, "editorSelection");
    assert.equal(
      after.anchor,
      pressed,
      `${where}: a drag selected from where it was pressed`,
    );
    return { plain: "carry" };
  }
  if (step.k === "drop") {
    // A word on one row double-clicked, then dragged by the middle of its widest drawn piece (a
    // word of two directions is drawn in pieces) to the point.
    const from = pointAt(view, step.x, step.y);
    await page.mouse.dblclick(from.x, from.y);
    const word = await lt(page, "editorSelection");
    const start = Math.min(word.anchor, word.head);
    const end = Math.max(word.anchor, word.head);
    if (start === end) return { plain: "carry" };
    // Read once the word is drawn in one place over two frames: in a line drawn in part, a new
    // selection can make the editor draw the line again, wrapped from another point.
    const { middle } = await eventually(
      () =>
        page.evaluate(async () => {
          const widest = () => {
            const selection = document.getSelection();
            if (!selection?.rangeCount) return null;
            const pieces = [...selection.getRangeAt(0).getClientRects()].filter(
              (r) => r.width > 1,
            );
            if (!pieces.length || pieces.some((r) => r.top !== pieces[0].top))
              return null;
            const piece = pieces.reduce((w, r) => (r.width > w.width ? r : w));
            return {
              x: piece.left + piece.width / 2,
              y: piece.top + piece.height / 2,
            };
          };
          const frame = () => new Promise((r) => requestAnimationFrame(r));
          const first = widest();
          await frame();
          await frame();
          const second = widest();
          return JSON.stringify(first) === JSON.stringify(second)
            ? { middle: second }
            : null;
        }),
      { what: "the double-clicked word drawn in one place" },
    );
    if (!middle) return { plain: "carry" };
    const to = pointAt(view, step.toX, step.toY);
    await page.mouse.move(middle.x, middle.y);
    await page.mouse.down();
    // Past the browser's threshold for a drag, short of the editor's for a selection, as a hand
    // moves the first pixels.
    await page.mouse.move(middle.x + 6, middle.y);
    await page.mouse.move(to.x, to.y, { steps: 3 });
    await page.mouse.up();
    const after = await lt(page, "editorSelection");
    const length = await page.evaluate(
      () => window.__lt.view().state.doc.length,
    );
    return {
      plain: "move",
      from: start,
      to: end,
      at: Math.min(after.anchor, after.head),
      length,
    };
  }
  throw new Error(`no step ${step.k}`);
}

// A step of several editing keys edits the text once per key, and an undo may give back any of
// those texts: each such key runs, is compared and is recorded on its own. Moving keys stay
// together, as a plain box keeps its column only while it keeps the focus.
const keyByKey = (step) =>
  step.k === "press" && step.n > 1 && /Backspace|Delete|Enter/.test(step.key)
    ? Array.from({ length: step.n }, () => ({ ...step, n: 1 }))
    : step.k === "type"
      ? Array.from(step.s, (s) => ({ k: "type", s }))
      : [step];

const isRowKey = (step) =>
  step.k === "press" && /Arrow(Up|Down)/.test(step.key);

/**
 * Presses a step's keys up or down in the plain box one at a time, keeping its focus; answers
 * whether it met one of Chromium's own quirks, which the editor does not copy, and the editor's
 * selection is to be carried over instead:
 * - from a selection whose head is at a wrapped row's break, the plain box takes the column from
 *   the row below the break and the row from the row above it;
 * - Shift and a key left its head where it was, away from the text's first and last line: it stops
 *   extending a selection toward its anchor's row.
 */
async function plainRowKeysStuck(page, step) {
  const down = step.key.endsWith("Down");
  for (let i = 0; i < step.n; i++) {
    if (await lt(page, "plainHeadAtBreak")) return true;
    const before = await lt(page, "plainHead");
    await page.keyboard.press(step.key);
    if (
      step.key.startsWith("Shift+") &&
      (await lt(page, "plainHead")) === before &&
      !(await lt(page, "onEdgeLine", before, down))
    )
      return true;
  }
  return false;
}

/** Runs the keys in the editor and the plain box; fails at the first where they part. */
async function runKeys(page, keys) {
  const where = (i) => `after key ${i + 1}, ${JSON.stringify(keys[i])}`;
  for (const [i, step] of keys.entries()) {
    const {
      length: textBefore,
      rowEnd,
      selection,
    } = await lt(page, "beforeStep", {
      forget: isRowKey(step),
      focus: KEY_KINDS.has(step.k),
    });
    const done = await editorStep(page, step, where(i), selection);
    if (done.plain === "same") {
      await lt(page, "focusPlain", rowEnd);
      if (rowEnd) await page.keyboard.press(rowEnd);
      if (isRowKey(step)) {
        if (await plainRowKeysStuck(page, step))
          await lt(page, "carrySelection");
      } else await keyStep(page, step);
    } else if (done.plain === "carry") await lt(page, "carrySelection");
    else if (done.plain === "move") {
      if (done.length !== textBefore)
        assert.fail(`${where(i)}: a drop changed the text's length`);
      await lt(page, "carryMove", done.from, done.to, done.at);
    } else if (done.plain === "history") {
      const index = await lt(page, "carryHistory");
      assert.notEqual(
        index,
        -1,
        `${where(i)}: an undo or redo gave a text never seen`,
      );
    }
    if (done.plain === "history") continue;
    const parted = await lt(page, "compareAndRecord");
    assert.equal(parted, null, `${where(i)}: ${JSON.stringify(parted)}`);
  }
}

/** Undoing everything gives back the text as opened. */
async function undoAll(page, keys, steps) {
  await lt(page, "focusEditor");
  for (let i = 0; i <= keys.length && !(await lt(page, "asOpened")); i++)
    await page.keyboard.press("Control+z");
  assert.ok(
    await lt(page, "asOpened"),
    `undoing ${JSON.stringify(steps)} gives back the text as opened`,
  );
}

/**
 * Runs the steps with the plain box holding `held` characters of each end of the text. With
 * `orMore`, answers false where the editor's selection went past them, the text as opened again.
 */
async function runHolding(context, steps, held, { save, check, orMore }) {
  const { page } = context;
  const { pane } = await openCard(context, held);
  const keys = steps.flatMap(keyByKey);
  try {
    try {
      await runKeys(page, keys);
    } catch (error) {
      if (!orMore || !(await lt(page, "leftOutReached"))) throw error;
      await undoAll(page, keys, steps);
      return false;
    }
    await check?.();
    let expected;
    if (save) {
      expected = await lt(page, "text");
      await toastWhile(
        page,
        "Card saved",
        () => pane.getByRole("button", { name: "Save" }).click(),
        { timeout: SAVE_LIMIT_MS },
      );
      const [stored] = await invoke(session, "list_cards", {
        projectId: context.project.id,
      });
      assertSameText(stored.body, expected, steps);
    }
    await undoAll(page, keys, steps);
    if (save) {
      // Undone, the keys are a change to the text saved (a CRLF text comes back with line
      // feeds): the pane holds it as unsaved until it is discarded, and would keep it over the
      // text stored next.
      if (expected !== openedText(context.name)) await discardUnsaved(pane);
      await restoreStored(context);
    }
    return true;
  } finally {
    await closeCard(page);
  }
}

/** Runs the steps in the editor and the plain box; fails at the first step where they part. */
export async function differential(
  context,
  steps,
  { save = false, check } = {},
) {
  const { held = 0, first } = TEXTS[context.name];
  if (
    first &&
    (await runHolding(context, steps, first, { save, check, orMore: true }))
  )
    return;
  await runHolding(context, steps, held, { save, check });
}

async function discardUnsaved(pane) {
  await pane
    .getByRole("note")
    .filter({ hasText: "Unsaved changes" })
    .getByRole("button", { name: "Discard" })
    .click();
}

/** Stores the text as first stored again; the page reloads its cards once it has the focus. */
export async function restoreStored({ page, card, name }) {
  await invoke(session, "update_card", {
    id: card.id,
    input: { body: TEXTS[name].text },
  });
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("focus")));
}

/** Fails at the first character where the two texts part, showing a little of each there. */
export function assertSameText(actual, expected, steps) {
  let at = 0;
  while (at < expected.length && actual[at] === expected[at]) at++;
  assert.equal(
    actual.slice(Math.max(0, at - 30), at + 30),
    expected.slice(Math.max(0, at - 30), at + 30),
    `saved text parts from the editor's at ${at} after ${JSON.stringify(steps)}`,
  );
  assert.equal(actual.length, expected.length);
}

const pages = {};
/** The text's page, opened by the first test that asks for it. */
export const pageOf = (name) => (pages[name] ??= pageFor(name));

const failed = JSON.parse(
  readFileSync(new URL("longtext.failed.json", import.meta.url), "utf8"),
);

/**
 * Tests for the random sequences in a text that the editor once failed, as they ran: the `share`-th
 * of every `of` of them, so that the replays of one text run side by side in several files. One
 * still open is run and reported as to do, with what it still gets wrong.
 */
export function replayFailed(text, share = 0, of = 1) {
  const own = [...failed.entries()].filter(
    ([, sequence]) => sequence.text === text,
  );
  for (const [k, [i, { steps, open }]] of own.entries())
    if (k % of === share)
      test(
        `failed sequence ${i + 1} (${text}) ends as in a plain box`,
        { todo: open },
        async () => {
          await differential(await pageOf(text), steps);
        },
      );
}
