// The windowed editor's undo history takes the steps a plain box takes in the program's own window
// (WebKitGTK). Every short sequence of keys, pressed as the keyboard presses them, runs in a plain
// box from a few carets in a text of short and empty lines, then two undos and a redo; the history
// is given the same edits as the editor gives it, and after every key its text must be the plain
// box's, and after an undo or redo its selection too.
//
// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y are the window's own keys, which the page binds none of; the last
// tests check them in a plain box, and that a page which handles them itself keeps them.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { DRIVER, launchWindow } from "../../bench/window_launch.mjs";
import { loadHistory, replay } from "./historyReplay.mjs";

const TEXT = "ab\n\ncd\ne";
const CARETS = [0, 3, 6];
const KEYS = ["x", "Return", "BackSpace", "Delete", "shift+Right"];
const LENGTHS = [3, 4];
// Two undos after each sequence show how its keys were grouped; the redo, what the last undo kept.
const ENDING = ["ctrl+z", "ctrl+z", "ctrl+shift+z"];
// Pressed after each sequence to see what its last key left; the page keeps it.
const END_KEY = "Escape";
// Sequences whose keys go to the window in one request.
const BATCH = 250;

const INPUT_TYPES = {
  x: "insertText",
  Return: "insertLineBreak",
  BackSpace: "deleteContentBackward",
  Delete: "deleteContentForward",
};

let loader = null;
let host = null;

before(async () => {
  loader = await loadHistory();
  host = await launchWindow(
    DRIVER,
    { width: 1024, height: 640 },
    "wirevane-undo-window-",
  );
  await host.run(`
    while (document.readyState !== "complete")
      await new Promise((r) => addEventListener("load", r, { once: true }));
    document.body.replaceChildren();
    window.__plain = (${plainBoxes})();
    return true;`);
});

after(async () => {
  await host?.stop();
  await loader?.close();
});

/**
 * The page's side, installed as window.__plain: `start` puts a plain box for each sequence in turn,
 * each in a frame of its own, whose removal empties the browser's undo history. The box's key-down
 * handler notes its value and selection as each key but the first is pressed, which is what the key
 * before left: the window undoes and redoes only once the page has had a key, after its key-up has
 * gone out, and before the next key. At the end key after the sequence it puts the next sequence's
 * box, so all of a batch's keys can be sent at once.
 */
function plainBoxes() {
  const results = [];
  let sequences = [];
  let frame = null;
  const next = () => {
    frame?.remove();
    frame = null;
    const sequence = sequences[results.length];
    if (!sequence) return;
    frame = document.createElement("iframe");
    frame.style = "position: fixed; inset: 0; width: 400px; height: 300px";
    document.body.append(frame);
    const doc = frame.contentDocument;
    const box = doc.createElement("textarea");
    box.value = sequence.text;
    doc.body.append(box);
    box.focus();
    box.setSelectionRange(sequence.caret, sequence.caret);
    const states = [];
    let pressed = 0;
    box.addEventListener("keydown", (e) => {
      if (e.key === "Shift" || e.key === "Control") return;
      if (pressed++ === 0) return;
      states.push([box.value, box.selectionStart, box.selectionEnd]);
      if (states.length === sequence.keys) {
        e.preventDefault();
        results.push(states);
        next();
      }
    });
  };
  return {
    start(batch) {
      results.length = 0;
      sequences = batch;
      next();
    },
    results,
  };
}

/** The plain box's value and selection after each key of each sequence of the batch. */
async function plainStates(batch) {
  const plan = batch.map(({ text, caret, keys }) => ({
    text,
    caret,
    keys: keys.length,
  }));
  await host.run(`window.__plain.start(${JSON.stringify(plan)}); return true;`);
  await host.run({ keys: batch.flatMap(({ keys }) => [...keys, END_KEY]) });
  return host.run(`
    const { results } = window.__plain;
    const end = performance.now() + 120_000;
    while (results.length < ${batch.length}) {
      if (performance.now() > end)
        throw new Error(\`\${results.length} of ${batch.length} sequences ran\`);
      await new Promise((r) => requestAnimationFrame(r));
    }
    return results;`);
}

function sequences() {
  const all = [];
  let keys = [[]];
  for (let length = 1; length <= Math.max(...LENGTHS); length++) {
    keys = keys.flatMap((start) => KEYS.map((key) => [...start, key]));
    if (LENGTHS.includes(length)) all.push(...keys);
  }
  return CARETS.flatMap((caret) =>
    all.map((start) => ({ text: TEXT, caret, keys: [...start, ...ENDING] })),
  );
}

/**
 * Where the history parts from the plain box in one sequence: `text`, the first key after which its
 * text differs, or after a redo its selection; `undoSelections`, each undo whose text agrees but
 * whose selection does not. A move key ends the run of typing only when it moves the selection, as
 * the editor has it.
 */
function compare(sequence, states) {
  const names = { input: INPUT_TYPES, undo: "ctrl+z", redo: "ctrl+shift+z" };
  const replayed = replay(loader.history, "webkit", sequence, states, names);
  const found = { text: null, undoSelections: [] };
  for (const [i, { key, text, selection }] of replayed.entries()) {
    const [value, start, end] = states[i];
    const where = `${sequence.keys.slice(0, i + 1).join(" ")} from ${sequence.caret}`;
    const plainText = `${JSON.stringify(value)} [${start}, ${end}]`;
    const ours = selection
      ? `${JSON.stringify(text)} [${selection.start}, ${selection.end}]`
      : JSON.stringify(text);
    const selected =
      !selection || (selection.start === start && selection.end === end);
    if (text !== value || (key === names.redo && !selected)) {
      found.text = `${where}: ${ours}, plain ${plainText}`;
      return found;
    }
    if (!selected)
      found.undoSelections.push(`${where}: ${ours}, plain ${plainText}`);
  }
  return found;
}

/** Every sequence compared, run once for the tests below. */
let compared = null;
const comparisons = () =>
  (compared ??= (async () => {
    const all = sequences();
    const found = [];
    for (let from = 0; from < all.length; from += BATCH) {
      const batch = all.slice(from, from + BATCH);
      const states = await plainStates(batch);
      batch.forEach((sequence, i) => found.push(compare(sequence, states[i])));
    }
    return found;
  })());

test("every short sequence of keys undoes and redoes to the texts of a plain box of the window", async () => {
  const differences = (await comparisons())
    .filter((found) => found.text)
    .map((found) => found.text);
  assert.deepEqual(differences, []);
});

// A plain box of the window selects after an undo about what the step deleted, often a character
// or two off it; the history gives back the selection the step started from.
test(
  "an undo selects what a plain box of the window selects",
  { todo: "the selection an undo gives back follows the step's start" },
  async () => {
    const differences = (await comparisons()).flatMap(
      (found) => found.undoSelections,
    );
    assert.deepEqual(differences, []);
  },
);

// At each key's press the box notes its value: the one the key before left, the window's undo or
// redo included. The last key only shows what the one before it left.
const WINDOW_KEYS = [
  {
    name: "a plain box undoes with Ctrl+Z and redoes with Ctrl+Shift+Z and Ctrl+Y",
    handles: false,
    keys: [
      "a",
      "b",
      "Left",
      "c",
      "ctrl+z",
      "ctrl+z",
      "ctrl+shift+z",
      "ctrl+y",
      "End",
    ],
    values: ["", "a", "ab", "ab", "acb", "ab", "", "ab", "acb"],
  },
  {
    name: "a box that handles Ctrl+Z itself is left as it is",
    handles: true,
    keys: ["a", "b", "ctrl+z", "ctrl+z", "End"],
    values: ["", "a", "ab", "ab", "ab"],
  },
];

for (const { name, handles, keys, values } of WINDOW_KEYS) {
  test(name, async () => {
    await host.run(`
      const box = document.createElement("textarea");
      document.body.replaceChildren(box);
      box.focus();
      const values = [];
      box.addEventListener("keydown", (e) => {
        if (${handles} && e.ctrlKey && e.key.toLowerCase() === "z") e.preventDefault();
        if (e.key !== "Control" && e.key !== "Shift") values.push(box.value);
      });
      window.__values = values;
      return true;`);
    await host.run({ keys });
    const seen = await host.run(`
      const end = performance.now() + 30_000;
      while (window.__values.length < ${keys.length} && performance.now() < end)
        await new Promise((r) => requestAnimationFrame(r));
      return window.__values;`);
    assert.deepEqual(seen, values);
  });
}
