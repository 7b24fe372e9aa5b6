// The windowed editor's undo history takes the steps a plain box takes in Chromium. Every short
// sequence of keys runs in a plain box from a few carets in a text of short and empty lines; the
// history is given the same edits as the editor gives it, and after every key its text must be
// the plain box's.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "vite";
import { launchBrowser } from "./program.mjs";

const TEXT = "ab\n\ncd\ne";
const CARETS = [0, 3, 6];
const KEYS = ["x", "Enter", "Backspace", "Delete", "Shift+ArrowRight"];
const LENGTH = 4;
// Two undos after each sequence show how its keys were grouped.
const UNDOS = ["Control+z", "Control+z"];
const PAGES = 4;

const INPUT_TYPES = {
  x: "insertText",
  Enter: "insertLineBreak",
  Backspace: "deleteContentBackward",
  Delete: "deleteContentForward",
};

let history = null;
let vite = null;
let browser = null;

before(async () => {
  vite = await createServer({
    configFile: false,
    root: new URL("..", import.meta.url).pathname,
    logLevel: "silent",
    appType: "custom",
    server: { middlewareMode: true, hmr: false },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  history = await vite.ssrLoadModule("/src/planning/textHistory.ts");
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await vite?.close();
});

function sequences() {
  let all = [[]];
  for (let i = 0; i < LENGTH; i++)
    all = all.flatMap((keys) => KEYS.map((key) => [...keys, key]));
  return CARETS.flatMap((caret) =>
    all.map((keys) => ({ caret, keys: [...keys, ...UNDOS] })),
  );
}

/** The plain box's value and selection after each key of the sequence. */
async function plainStates(page, { caret, keys }) {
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
    [TEXT, caret],
  );
  for (const key of keys) await page.keyboard.press(key);
  return page.evaluate(() => window.states);
}

/**
 * The first key after which the history's text differs from the plain box's, or null. A key that
 * replaces a selection with the same text changes nothing the editor sees: the sequence ends there.
 */
function firstDifference({ caret, keys }, states) {
  const { TextHistory, spliceBetween, editKind } = history;
  const steps = new TextHistory("chromium");
  let text = TEXT;
  let plain = TEXT;
  let selection = { start: caret, end: caret };
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i];
    const [value, start, end] = states[i];
    const after = { start, end };
    if (INPUT_TYPES[key]) {
      if (value === plain) {
        if (selection.start !== selection.end) return null;
      } else
        steps.record(
          spliceBetween(plain, value, selection.start, selection.end),
          selection,
          after,
          editKind(INPUT_TYPES[key], true),
          value,
        );
      text = value;
    } else if (key === "Control+z") text = steps.undo(text)?.text ?? text;
    else steps.close();
    plain = value;
    selection = after;
    if (text !== value)
      return `${keys.slice(0, i + 1).join(" ")} from ${caret}: ${JSON.stringify(text)}, plain ${JSON.stringify(value)}`;
  }
  return null;
}

test("every short sequence of keys undoes to the texts a plain box undoes to", async () => {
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
