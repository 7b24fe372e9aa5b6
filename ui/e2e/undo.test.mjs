// The windowed editor's undo history takes the steps a plain box takes in Chromium. Every short
// sequence of keys runs in a plain box from a few carets in texts of short and empty lines; the
// history is given the same edits as the editor gives it, and after every key its text, and after
// every undo and redo its selection, must be the plain box's.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { loadHistory, replay } from "./historyReplay.mjs";
import { launchBrowser } from "./program.mjs";

// [text, carets]: carets inside, at the ends of and between lines, out of reach of the text's end,
// where Chromium's own undo and redo can lose a line break or put the caret past the text.
const STARTS = [
  ["ab\n\ncd\nefgh", [0, 3]],
  ["ab\ncd\nefgh", [1, 2]],
];
const KEYS = ["x", "Enter", "Backspace", "Delete", "Shift+ArrowRight"];
const LENGTH = 4;
// Two undos after each sequence show how its keys were grouped, and a redo where the steps put
// the caret back.
const UNDO = "Control+z";
const REDO = "Control+Shift+z";
const HISTORY = [UNDO, UNDO, REDO];
const PAGES = 4;

const INPUT_TYPES = {
  x: "insertText",
  Enter: "insertLineBreak",
  Backspace: "deleteContentBackward",
  Delete: "deleteContentForward",
};

let loader = null;
let browser = null;

before(async () => {
  loader = await loadHistory();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await loader?.close();
});

function sequences() {
  let all = [[]];
  for (let i = 0; i < LENGTH; i++)
    all = all.flatMap((keys) => KEYS.map((key) => [...keys, key]));
  return STARTS.flatMap(([text, carets]) =>
    carets.flatMap((caret) =>
      all.map((keys) => ({ text, caret, keys: [...keys, ...HISTORY] })),
    ),
  );
}

/** The plain box's value and selection after each key of the sequence. */
async function plainStates(page, { text, caret, keys }) {
  await page.evaluate(
    ([text, caret]) => {
      document.body.replaceChildren();
      const box = document.createElement("textarea");
      box.value = text;
      document.body.append(box);
      box.focus();
      box.setSelectionRange(caret, caret);
      window.states = [];
      box.addEventListener("keyup", (e) => {
        if (e.key !== "Shift" && e.key !== "Control")
          window.states.push([box.value, box.selectionStart, box.selectionEnd]);
      });
    },
    [text, caret],
  );
  for (const key of keys) await page.keyboard.press(key);
  return page.evaluate(() => window.states);
}

/** The first key after which the history's text or selection differs from the plain box's, or null. */
function firstDifference(sequence, states) {
  const names = { input: INPUT_TYPES, undo: UNDO, redo: REDO };
  const replayed = replay(loader.history, "chromium", sequence, states, names);
  for (const [i, { text, selection }] of replayed.entries()) {
    const [value, start, end] = states[i];
    const at = `${JSON.stringify(sequence.text)} from ${sequence.caret}: ${sequence.keys.slice(0, i + 1).join(" ")}`;
    if (selection && (selection.start !== start || selection.end !== end))
      return `${at}: selection ${selection.start}-${selection.end}, plain ${start}-${end}`;
    if (text !== value)
      return `${at}: ${JSON.stringify(text)}, plain ${JSON.stringify(value)}`;
  }
  return null;
}

test("every short sequence of keys undoes and redoes to the texts and selections a plain box does", async () => {
  const all = sequences();
  const differences = [];
  let next = 0;
  const worker = async () => {
    const page = await browser.newPage();
    for (let i = next++; i < all.length; i = next++) {
      const difference = firstDifference(
        all[i],
        await plainStates(page, all[i]),
      );
      if (difference) differences.push(difference);
    }
    await page.close();
  };
  await Promise.all(Array.from({ length: PAGES }, worker));
  assert.deepEqual(differences, []);
});
