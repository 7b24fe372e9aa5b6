// A long card description takes keys, pastes, cuts, clicks, drags, wheel scrolls and undo as a
// plain text box in the same page takes them: the faults the editor once had, each as the user met
// it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { invoke } from "./planning.mjs";
import {
  assertSameText,
  closeCard,
  differential,
  lt,
  openCard,
  pageOf,
  restoreStored,
  session,
  TEXTS,
} from "./longtextFuzz.mjs";
import { toastWhile } from "./waits.mjs";
import {
  assertPagesAlike,
  makeSameBox,
  PAGE_STEPS,
  selectionIn,
} from "./pageKeys.mjs";

// The faults the editor of long texts once had, each as the user met it; `check` looks at the
// editor's state after the steps, beside the plain box's.
const FAULTS = [
  {
    what: "Ctrl+Shift+End from near the top selects to the text's end, and the save keeps what is left",
    text: "100,000 characters",
    steps: [
      { k: "click", x: 0.3, y: 0.05 },
      { k: "press", key: "Control+Shift+End", n: 1 },
      { k: "press", key: "Delete", n: 1 },
    ],
    save: true,
    check: ({ length, caret }) => assert.equal(length, caret),
  },
  {
    what: "Ctrl+Shift+Home after 60 notches of the wheel selects to the text's start",
    text: "100,000 characters",
    steps: [
      { k: "click", x: 0.3, y: 0.05 },
      ...Array.from({ length: 6 }, () => ({ k: "wheel", dy: 1_000 })),
      { k: "click", x: 0.5, y: 0.5 },
      { k: "press", key: "Control+Shift+Home", n: 1 },
      { k: "type", s: "Q" },
    ],
    check: ({ caret }) => assert.equal(caret, 1),
  },
  {
    what: "Select All and Delete empty the box",
    text: "500,000 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.5 },
      { k: "press", key: "Control+a", n: 1 },
      { k: "press", key: "Delete", n: 1 },
    ],
    check: ({ length }) => assert.equal(length, 0),
  },
  {
    what: "Shift+click after scrolling away extends from the caret",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.1 },
      { k: "wheel", dy: 9_000 },
      { k: "click", x: 0.5, y: 0.5, shift: true },
      { k: "type", s: "x" },
    ],
  },
  {
    what: "a drag past the view's bottom selects on as the view scrolls",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.1 },
      { k: "drag", x: 0.2, y: 0.1, toX: 0.5, toY: 1.4 },
      { k: "type", s: "x" },
    ],
  },
  {
    what: "PageDown moves the caret and Shift+PageDown selects a page",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.1, y: 0.05 },
      { k: "press", key: "PageDown", n: 1 },
      { k: "type", s: "Q" },
      { k: "press", key: "Shift+PageDown", n: 1 },
      { k: "press", key: "Delete", n: 1 },
      { k: "press", key: "Shift+PageUp", n: 1 },
      { k: "press", key: "PageUp", n: 1 },
    ],
    check: ({ length, opened }) =>
      assert.ok(opened - length > 100, `${opened - length} deleted`),
  },
  {
    what: "PageUp and Shift+PageUp within a page of the top go to the text's start",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.02, y: 0.02 },
      { k: "press", key: "PageDown", n: 2 },
      { k: "press", key: "Shift+PageDown", n: 1 },
      { k: "press", key: "Delete", n: 1 },
      { k: "press", key: "PageUp", n: 1 },
      { k: "press", key: "Shift+PageUp", n: 1 },
      { k: "type", s: "X" },
    ],
    check: ({ start }) => assert.equal(start, "X"),
  },
  {
    what: "a triple click in a one-line text of a megabyte selects the line",
    text: "1 MB one line",
    steps: [
      { k: "click", x: 0.5, y: 0.5, count: 3 },
      { k: "type", s: "Z" },
    ],
    check: ({ length }) => assert.equal(length, 1),
  },
  {
    what: "a word dragged and dropped is one step of undo",
    text: "100,000 characters",
    steps: [
      { k: "drop", x: 0.1, y: 0.1, toX: 0.6, toY: 0.6 },
      { k: "press", key: "Control+z", n: 1 },
    ],
    check: ({ asOpened }) => assert.ok(asOpened),
  },
  {
    what: "an edited text with CRLF line ends is saved with line feeds alone",
    text: "CRLF lines",
    steps: [
      { k: "click", x: 0.5, y: 0.3 },
      { k: "type", s: "x" },
      { k: "press", key: "Enter", n: 1 },
    ],
    save: true,
  },
  {
    what: "a click on the box's padding keeps the focus and the keys",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.3 },
      { k: "pad", y: 0.5 },
      { k: "type", s: "abc" },
    ],
  },
  {
    what: "keys up and down keep the plain box's column after an edit",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.05 },
      { k: "press", key: "ArrowDown", n: 85 },
      { k: "press", key: "End", n: 1 },
      { k: "type", s: "w".repeat(20) },
      { k: "press", key: "ArrowUp", n: 85 },
      { k: "press", key: "End", n: 1 },
      { k: "type", s: "w".repeat(10) },
      { k: "press", key: "ArrowDown", n: 85 },
      { k: "press", key: "Shift+ArrowDown", n: 2 },
      { k: "type", s: "x" },
    ],
  },
  {
    what: "a selection from a line of a megabyte scrolled out of view leaves the line drawn in part",
    text: "1 MB one line",
    steps: [
      { k: "press", key: "Control+End", n: 1 },
      { k: "press", key: "Enter", n: 1 },
      { k: "paste", s: "10,000 lines" },
      { k: "press", key: "Control+Shift+Home", n: 1 },
      { k: "bar", at: 0.99 },
    ],
    check: ({ drawn }) =>
      assert.ok(drawn < 100_000, `${drawn} characters drawn`),
  },
  {
    what: "keys up and down keep the plain box's column after scrolling away and back",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.05 },
      { k: "press", key: "End", n: 1 },
      { k: "type", s: "w".repeat(10) },
      { k: "press", key: "ArrowDown", n: 40 },
      { k: "wheel", dy: 8_000 },
      { k: "wheel", dy: -8_000 },
      { k: "press", key: "ArrowDown", n: 45 },
      { k: "type", s: "x" },
    ],
  },
];

for (const { what, text, steps, save, check } of FAULTS)
  test(`${what} (${text})`, async () => {
    const context = await pageOf(text);
    await differential(context, steps, {
      save,
      check:
        check &&
        (() =>
          context.page
            .evaluate(() => {
              const view = window.__lt.view();
              return {
                length: view.state.doc.length,
                caret: view.state.selection.main.head,
                asOpened: window.__lt.asOpened(),
                opened: window.__lt.openedLength(),
                drawn: view.contentDOM.textContent.length,
                start: view.state.doc.sliceString(0, 1),
              };
            })
            .then(check)),
    });
  });

test("a text with CRLF line ends opened and saved unedited is not rewritten", async () => {
  const context = await pageOf("CRLF lines");
  const { pane } = await openCard(context);
  try {
    await toastWhile(context.page, "Card saved", () =>
      pane.getByRole("button", { name: "Save" }).click(),
    );
    const [stored] = await invoke(session, "list_cards", {
      projectId: context.project.id,
    });
    assert.equal(stored.body, TEXTS["CRLF lines"].text);
  } finally {
    await closeCard(context.page);
  }
});

test("keys typed just before Save are all saved, also while typing has not paused", async () => {
  const context = await pageOf("5,001 lines");
  const { page } = context;
  const { pane } = await openCard(context);
  try {
    await lt(page, "focusEditor");
    await page.keyboard.type("keys");
    const expected = await lt(page, "text");
    // A click that leaves the focus in the box: the box's leaving sends nothing.
    await toastWhile(page, "Card saved", () =>
      pane.getByRole("button", { name: "Save" }).dispatchEvent("click"),
    );
    const [stored] = await invoke(session, "list_cards", {
      projectId: context.project.id,
    });
    assertSameText(stored.body, expected, ["type keys", "Save"]);
    await restoreStored(context);
  } finally {
    await closeCard(page);
  }
});

test("page keys in a line of a megabyte go where a plain box's of the same size go", async () => {
  const context = await pageOf("1 MB one line");
  const { page } = context;
  await openCard(context);
  try {
    await page.evaluate(`(${makeSameBox})(window.__lt.view())`);
    const selections = async (inBox) => {
      const selection = (focus) =>
        page.evaluate(
          `(${selectionIn})(window.__lt.view(), ${inBox}, ${focus})`,
        );
      await selection(true);
      const after = [];
      for (const key of PAGE_STEPS) {
        await page.keyboard.press(key);
        after.push(await selection(false));
      }
      return after;
    };
    const inEditor = await selections(false);
    const inBox = await selections(true);
    assertPagesAlike(inEditor, inBox, TEXTS["1 MB one line"].text.length);
  } finally {
    await page.evaluate(() => document.getElementById("same-box")?.remove());
    await closeCard(page);
  }
});
