// A long card description, edited through the lines around the view, takes keys, pastes, cuts,
// undo, redo, wheel scrolls, clicks and a resized view as a plain text box in the same page takes
// them. Each sequence runs in the card's box, then in a plain box of the same width and font that
// holds the same text; a click's caret is carried over to the plain box as the card's box shows it.
// After every step but one that moves the view, the card's box must show the text around the plain
// box's caret with the same selection, and the saved description must be the plain box's text.
//
// Random sequences come from seeds, printed with each run. LONGTEXT_SEQUENCES sets how many run
// for each text (2 by default); LONGTEXT_SEED the first seed (600 by default, so that a run of the
// whole suite repeats the last one).
import { readFileSync } from "node:fs";
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  invoke,
  openAgain,
  openProject,
  planningSession,
} from "./planning.mjs";
import { eventually, toastWhile } from "./waits.mjs";

const session = planningSession();

// Saving 500,000 lines through the bridge and the store: seconds on a quiet machine.
const SAVE_LIMIT_MS = 60_000;
const SEQUENCES = Number(process.env.LONGTEXT_SEQUENCES ?? 2);
const FIRST_SEED = Number(process.env.LONGTEXT_SEED ?? 600);

const numbered = (count, line) =>
  Array.from({ length: count }, (_, i) => line(i));

// Each text, and how much of its start and end the plain box holds: a plain box lays out its
// whole text on every key, which over 500,000 lines takes seconds, so for the two largest it holds
// the first and last lines only, and a sequence keeps its scrolling within them. In one long line
// the window starts inside the paragraph, so its rows wrap from another point than a plain box's:
// Shift+Up and Shift+Down are left out there.
const TEXTS = {
  "100,000 characters": {
    text: numbered(1_300, (i) =>
      numbered(10, (j) => `word${i * 10 + j}`).join(" "),
    ).join("\n"),
    lines: true,
  },
  "5,001 lines": {
    text: numbered(5_001, (i) => `ln${i} ab`).join("\n"),
    lines: true,
  },
  "500,000 lines": {
    text: numbered(500_000, (i) => `ln${i} ab`).join("\n"),
    lines: true,
    held: 40_000,
  },
  "1 MB one line": {
    text: numbered(150_000, (i) => `w${i}`).join(" "),
    lines: false,
    held: 60_000,
  },
};
assert.ok(TEXTS["100,000 characters"].text.length >= 100_000);
assert.ok(TEXTS["1 MB one line"].text.length >= 1_000_000);

// Most a sequence scrolls away from where Ctrl+Home or Ctrl+End took it, in pixels, when the
// plain box holds only the ends of the text.
const SCROLL_REACH = 12_000;

// The side of the resize grip at a view's bottom right corner, with a few pixels to spare.
const GRIP = 24;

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

/** A random sequence of steps for the text. */
function sequenceFor(seed, { lines, held }) {
  const random = randomFrom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const count = (most) => 1 + Math.floor(random() * most);
  const arrows = lines
    ? [
        "Shift+ArrowLeft",
        "Shift+ArrowRight",
        "Shift+ArrowUp",
        "Shift+ArrowDown",
      ]
    : ["Shift+ArrowLeft", "Shift+ArrowRight"];
  let scrolled = 0;
  const steps = [{ k: "click", x: random(), y: random() }];
  const length = 12 + Math.floor(random() * 16);
  while (steps.length < length) {
    const roll = random();
    if (roll < 0.18) steps.push({ k: "type", s: pick(TYPED) });
    else if (roll < 0.24) steps.push({ k: "press", key: "Enter", n: 1 });
    else if (roll < 0.32)
      steps.push({ k: "press", key: "Backspace", n: count(3) });
    else if (roll < 0.38)
      steps.push({ k: "press", key: "Delete", n: count(3) });
    else if (roll < 0.48)
      steps.push({ k: "press", key: pick(arrows), n: count(5) });
    else if (roll < 0.52) {
      steps.push({
        k: "press",
        key: pick(["Control+Home", "Control+End"]),
        n: 1,
      });
      scrolled = 0;
    } else if (roll < 0.58)
      steps.push({ k: "paste", s: pick(Object.keys(PASTES)) });
    else if (roll < 0.62) steps.push({ k: "press", key: "Control+x", n: 1 });
    else if (roll < 0.7)
      steps.push({ k: "press", key: "Control+z", n: count(3) });
    else if (roll < 0.75)
      steps.push({ k: "press", key: "Control+Shift+z", n: count(2) });
    else if (roll < 0.78)
      steps.push({ k: "commit", s: pick(["ש😀", "שלום", "é"]) });
    else if (roll < 0.9) {
      let dy =
        (30 + Math.floor(random() * 71)) * 100 * (random() < 0.5 ? -1 : 1);
      if (held && Math.abs(scrolled + dy) > SCROLL_REACH) dy = -dy;
      scrolled += dy;
      steps.push({ k: "wheel", dy, rush: random() < 0.3 });
    } else if (roll < 0.93 && !held) steps.push({ k: "bar", at: random() });
    else steps.push({ k: "click", x: random(), y: random() });
  }
  return steps;
}

// The sequences the fault reports describe.
const FIXED = [
  {
    what: "typing after a wheel scroll and a click",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.2 },
      { k: "wheel", dy: 6_000 },
      { k: "click", x: 0.4, y: 0.5 },
      { k: "type", s: "endm" },
    ],
  },
  {
    what: "typing at once after a wheel scroll",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.5 },
      { k: "wheel", dy: 5_000, rush: true },
      { k: "type", s: "endm" },
      { k: "click", x: 0.5, y: 0.5 },
      { k: "wheel", dy: -3_000, rush: true },
      { k: "commit", s: "ש😀" },
      { k: "type", s: "x" },
    ],
  },
  {
    what: "typing after wheel scrolls of many notches",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.2 },
      { k: "wheel", dy: 3_000 },
      { k: "wheel", dy: 10_000 },
      { k: "click", x: 0.6, y: 0.4 },
      { k: "type", s: "endm" },
      { k: "wheel", dy: -4_000 },
      { k: "type", s: "endm" },
    ],
  },
  {
    what: "Delete twice after scrolling far away and back",
    text: "100,000 characters",
    steps: [
      { k: "click", x: 0.3, y: 0.3 },
      { k: "bar", at: 0.9 },
      { k: "bar", at: 0 },
      { k: "press", key: "Delete", n: 2 },
    ],
  },
  {
    what: "Delete twice at the window's edge in one long line",
    text: "1 MB one line",
    steps: [
      { k: "click", x: 0.3, y: 0.3 },
      { k: "press", key: "Shift+ArrowRight", n: 1 },
      { k: "wheel", dy: 8_000 },
      { k: "wheel", dy: -8_000 },
      { k: "press", key: "Delete", n: 2 },
      { k: "type", s: "x" },
    ],
  },
  {
    what: "a click low in a view made taller",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.3 },
      { k: "wheel", dy: 20_000 },
      { k: "resize", h: 2_400 },
      { k: "click", x: 0.5, y: 0.9 },
      { k: "type", s: "x" },
    ],
  },
  {
    what: "keys down through short lines after scrolling away and back",
    text: "5,001 lines",
    steps: [
      { k: "click", x: 0.5, y: 0.05 },
      { k: "press", key: "ArrowDown", n: 85 },
      { k: "press", key: "End", n: 1 },
      { k: "type", s: "w".repeat(30) },
      { k: "press", key: "ArrowUp", n: 85 },
      { k: "press", key: "End", n: 1 },
      { k: "type", s: "w".repeat(16) },
      { k: "press", key: "ArrowDown", n: 40 },
      { k: "wheel", dy: 8_000 },
      { k: "wheel", dy: -8_000 },
      { k: "press", key: "ArrowDown", n: 45 },
      { k: "press", key: "Shift+ArrowDown", n: 2 },
      { k: "type", s: "x" },
    ],
  },
  {
    what: "undo of typing around keys that cannot move the caret at the end",
    text: "100,000 characters",
    steps: [
      { k: "click", x: 0.5, y: 0.5 },
      { k: "press", key: "Control+End", n: 1 },
      { k: "type", s: "ab" },
      { k: "press", key: "ArrowRight", n: 1 },
      { k: "press", key: "Shift+ArrowRight", n: 1 },
      { k: "type", s: "cd" },
      { k: "press", key: "Control+z", n: 1 },
      { k: "type", s: "x" },
    ],
  },
  {
    what: "undo after typing and Backspace",
    text: "100,000 characters",
    steps: [
      { k: "click", x: 0.5, y: 0.5 },
      { k: "type", s: "abc" },
      { k: "press", key: "Backspace", n: 1 },
      { k: "press", key: "Control+z", n: 1 },
    ],
  },
  {
    what: "undo after Delete and Backspace",
    text: "100,000 characters",
    steps: [
      { k: "click", x: 0.5, y: 0.5 },
      { k: "press", key: "Delete", n: 3 },
      { k: "press", key: "Backspace", n: 2 },
      { k: "press", key: "Control+z", n: 1 },
    ],
  },
  {
    what: "undo after Enter and Backspace",
    text: "100,000 characters",
    steps: [
      { k: "click", x: 0.5, y: 0.5 },
      { k: "press", key: "Enter", n: 1 },
      { k: "press", key: "Backspace", n: 3 },
      { k: "press", key: "Control+z", n: 1 },
    ],
  },
  {
    what: "undo of a committed text, typing and redo after it",
    text: "100,000 characters",
    steps: [
      { k: "click", x: 0.5, y: 0.5 },
      { k: "type", s: "ab" },
      { k: "commit", s: "ש😀" },
      { k: "type", s: "cd" },
      { k: "press", key: "Control+z", n: 1 },
      { k: "press", key: "Shift+ArrowLeft", n: 1 },
      { k: "press", key: "Control+Shift+z", n: 1 },
      { k: "press", key: "Control+z", n: 2 },
      { k: "type", s: "c" },
      { k: "press", key: "Control+Shift+z", n: 1 },
    ],
  },
];

/** The card, a page opened on it for each sequence, and its text put back before each. */
async function cardOf(name) {
  const { text } = TEXTS[name];
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) =>
      invoke(session, "create_card", {
        input: { project_id: p.id, kind: "note", title: "Long", body: text },
      }),
  });
  await page.close();
  const [card] = await invoke(session, "list_cards", { projectId: project.id });
  return { project, card, text };
}

async function openCard({ project, card, text }) {
  await invoke(session, "update_card", { id: card.id, input: { body: text } });
  const page = await openAgain(session, project, "Cards (Ctrl+2)");
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.getByRole("article", { name: "Long" }).click();
  const pane = page.getByRole("complementary", { name: "Card details" });
  const box = pane.getByLabel("Card description");
  await box.waitFor();
  return { page, pane, box };
}

/** The card's box: its lines, its selection, and whether its lines cover the view. */
const editorState = (box) =>
  box.evaluate((el) => ({
    lines: el.value,
    start: el.selectionStart,
    end: el.selectionEnd,
  }));

/**
 * Waits until the card's view has come to rest (its scroll the same over two frames) with its box
 * covering part of it that the pane shows, where a click lands on its text; answers that part.
 */
const boxInView = (box) =>
  eventually(
    () =>
      box.evaluate(async (el) => {
        const scroller = el.parentElement;
        const frame = () => new Promise((r) => requestAnimationFrame(r));
        const before = scroller.scrollTop;
        await frame();
        await frame();
        if (scroller.scrollTop !== before) return null;
        const view = scroller.getBoundingClientRect();
        let pane = scroller.parentElement;
        while (pane && !/auto|scroll/.test(getComputedStyle(pane).overflowY))
          pane = pane.parentElement;
        const shown = pane?.getBoundingClientRect() ?? view;
        const r = el.getBoundingClientRect();
        const top = Math.max(view.top, shown.top, r.top);
        const bottom = Math.min(view.bottom, shown.bottom, r.bottom);
        return bottom - top > 20
          ? {
              x: r.left,
              width: r.width,
              top,
              height: bottom - top,
              corner: { x: view.right, y: view.bottom },
            }
          : null;
      }),
    { what: "the card's lines in view, at rest" },
  );

const setClipboard = (page, name) =>
  page.evaluate((text) => navigator.clipboard.writeText(text), PASTES[name]);

/** Runs one step in the card's box. */
async function editorStep(page, box, step) {
  switch (step.k) {
    case "type":
      return page.keyboard.type(step.s);
    case "commit":
      return page.keyboard.insertText(step.s);
    case "press":
      for (let i = 0; i < step.n; i++) await page.keyboard.press(step.key);
      return undefined;
    case "paste":
      await setClipboard(page, step.s);
      return page.keyboard.press("Control+v");
    case "wheel": {
      const view = await boxInView(box);
      await page.mouse.move(
        view.x + view.width / 2,
        view.top + view.height / 2,
      );
      await page.mouse.wheel(0, step.dy);
      // A key right after the wheel may come before or after the scroll; either way the text
      // ends the same, but only a view at rest shows where the caret is.
      return step.rush ? undefined : boxInView(box);
    }
    case "resize":
      // As the view's grip makes it taller, its bottom shown in the pane.
      await box.evaluate((el, height) => {
        const scroller = el.parentElement;
        scroller.style.height = `${height}px`;
        scroller.scrollIntoView({ block: "end" });
      }, step.h);
      return boxInView(box);
    case "bar":
      await box.evaluate((el, at) => {
        const scroller = el.parentElement;
        scroller.scrollTop =
          at * (scroller.scrollHeight - scroller.clientHeight);
      }, step.at);
      return boxInView(box);
    case "click": {
      const view = await boxInView(box);
      const x = view.x + 4 + step.x * (view.width - 8);
      const y = view.top + 4 + step.y * (view.height - 8);
      // The view's bottom right corner is its resize grip, where a press resizes the view as it
      // does a plain box: a click meant for the text lands beside it.
      const onGrip = x > view.corner.x - GRIP && y > view.corner.y - GRIP;
      return page.mouse.click(onGrip ? view.corner.x - GRIP : x, y);
    }
    default:
      throw new Error(`no step ${step.k}`);
  }
}

/**
 * Puts a plain box in the page, of the card's box's width and font, holding the text (or its
 * first and last `held` characters, cut at line ends); answers the cut it made.
 */
function addPlainBox(page, box, text, held) {
  return box.evaluate(
    (el, [text, held]) => {
      const style = getComputedStyle(el);
      const plain = document.createElement("textarea");
      plain.id = "plain-box";
      // The card description follows its text's direction.
      plain.dir = "auto";
      plain.spellcheck = false;
      plain.style.cssText = `position:fixed;left:0;top:0;z-index:2147483647;height:300px;
        box-sizing:content-box;padding:0;border:0;overflow:hidden;resize:none;
        width:${el.clientWidth}px;font:${style.font};line-height:${style.lineHeight};
        letter-spacing:${style.letterSpacing};tab-size:${style.tabSize}`;
      let cut = null;
      if (held && text.length > 2 * held) {
        const headEnd = text.lastIndexOf("\n", held) + 1 || held;
        const tailStart =
          text.indexOf("\n", text.length - held) + 1 || text.length - held;
        cut = {
          middle: text.slice(headEnd, tailStart),
          left: text.slice(headEnd - 40, headEnd),
          right: text.slice(tailStart, tailStart + 40),
        };
        plain.value = text.slice(0, headEnd) + text.slice(tailStart);
      } else plain.value = text;
      document.body.append(plain);
      // The whole text the plain box stands for, and its selection in it.
      window.__plain = () => {
        if (!cut) return { text: plain.value, shift: 0, at: Infinity };
        const seam = cut.left + cut.right;
        const found = plain.value.indexOf(seam);
        if (found < 0 || plain.value.indexOf(seam, found + 1) >= 0)
          throw new Error(
            "the keys reached the lines the plain box leaves out",
          );
        const at = found + cut.left.length;
        return {
          text: plain.value.slice(0, at) + cut.middle + plain.value.slice(at),
          shift: cut.middle.length,
          at,
        };
      };
      plain.focus();
      plain.setSelectionRange(0, 0);
      return true;
    },
    [text, held ?? 0],
  );
}

/** In the plain box: where the card's box's lines lie in the whole text, as the caret places them. */
function comparePlain(page, state) {
  return page.evaluate((state) => {
    const plain = document.getElementById("plain-box");
    const whole = window.__plain();
    const full = (p) => (p >= whole.at ? p + whole.shift : p);
    const start = full(plain.selectionStart);
    const end = full(plain.selectionEnd);
    const from = start - state.start;
    const shown = whole.text.slice(from, from + state.lines.length);
    if (end - start === state.end - state.start && shown === state.lines)
      return null;
    // Where they part, a little of each.
    let at = 0;
    while (at < shown.length && shown[at] === state.lines[at]) at++;
    return {
      plainSelection: [start, end],
      boxSelection: [from + state.start, from + state.end],
      plain: JSON.stringify(
        whole.text.slice(Math.max(0, start - 40), end + 40),
      ),
      partsAt: at,
      plainThere: JSON.stringify(shown.slice(Math.max(0, at - 30), at + 30)),
      boxThere: JSON.stringify(
        state.lines.slice(Math.max(0, at - 30), at + 30),
      ),
    };
  }, state);
}

/** The plain box's text and selection, to tell whether a step changed them. */
const plainState = (page) =>
  page.evaluate(() => {
    const plain = document.getElementById("plain-box");
    return `${plain.selectionStart},${plain.selectionEnd},${plain.value}`;
  });

/**
 * Puts the plain box's caret where the card's box showed it after a click. A click past the end of
 * a wrapped row leaves the caret at the row's end, before the text the next row starts with; the
 * same offset set by a script shows at the next row's start, and a key up or down would go from
 * there. End from the character before it puts it where the click did.
 */
async function carryClick(page, state, step) {
  const at = await page.evaluate((state) => {
    const plain = document.getElementById("plain-box");
    const whole = window.__plain();
    const from = whole.text.indexOf(state.lines);
    if (from < 0)
      throw new Error("the card's box shows lines the text does not hold");
    const local = (p) => {
      if (p < whole.at) return p;
      if (p < whole.at + whole.shift)
        throw new Error("the click reached the lines the plain box leaves out");
      return p - whole.shift;
    };
    const at = local(from + state.start);
    plain.setSelectionRange(at, local(from + state.end));
    const inLine = (p) =>
      p > 0 && p < plain.value.length && plain.value[p] !== "\n";
    return state.start === state.end &&
      inLine(at) &&
      plain.value[at - 1] !== "\n"
      ? at
      : null;
  }, state);
  if (at === null || step.x < 0.5) return;
  await page.evaluate((at) => {
    document.getElementById("plain-box").setSelectionRange(at - 1, at - 1);
  }, at);
  await page.keyboard.press("End");
  await page.evaluate((at) => {
    const plain = document.getElementById("plain-box");
    if (plain.selectionStart !== at) plain.setSelectionRange(at, at);
  }, at);
}

// Steps that move the card's view only: a plain box has none to take.
const VIEW_STEPS = new Set(["wheel", "bar", "resize"]);

/** Runs the steps in the card's box and in a plain box; fails at the first step where they part. */
async function differential(name, card, steps) {
  const { page, pane, box } = await openCard(card);
  try {
    const states = [];
    for (const [i, step] of steps.entries()) {
      await editorStep(page, box, step);
      // The scroll a key overtook may still be running: the next step starts from its end.
      if (steps[i - 1]?.rush) await boxInView(box);
      const moved =
        VIEW_STEPS.has(step.k) || (steps[i - 1]?.rush && step.k !== "click");
      states.push(moved ? null : await editorState(box));
    }
    await toastWhile(
      page,
      "Card saved",
      () => pane.getByRole("button", { name: "Save" }).click(),
      { timeout: SAVE_LIMIT_MS },
    );
    const [stored] = await invoke(session, "list_cards", {
      projectId: card.project.id,
    });
    // A node leaving the page ends Chromium's run of typing: the toast goes before the plain box
    // takes its keys, not at some moment among them.
    await page.evaluate(() => {
      for (const toast of document.querySelectorAll('[role="status"]'))
        toast.click();
    });
    await page.waitForFunction(
      () => !document.querySelector('[role="status"]'),
    );

    await addPlainBox(page, box, card.text, TEXTS[name].held);
    // While the view is away from the caret, a step that changes nothing (an undo with nothing
    // to undo) leaves it there, in both boxes, and the card's box shows no caret to compare.
    let away = false;
    for (const [i, step] of steps.entries()) {
      const before = await plainState(page);
      if (step.k === "click") await carryClick(page, states[i], step);
      else if (!VIEW_STEPS.has(step.k)) await editorStep(page, box, step);
      if (VIEW_STEPS.has(step.k) || steps[i - 1]?.rush) away = true;
      else if (step.k === "click" || before !== (await plainState(page)))
        away = false;
      if (!states[i] || away) continue;
      const parted = await comparePlain(page, states[i]);
      assert.equal(
        parted,
        null,
        `after step ${i + 1} of ${JSON.stringify(steps)}: ${JSON.stringify(parted)}`,
      );
    }
    const expected = await page.evaluate(() => window.__plain().text);
    assertSameText(stored.body, expected, steps);
  } finally {
    await page.close();
  }
}

/** Fails at the first character where the two texts part, showing a little of each there. */
function assertSameText(actual, expected, steps) {
  let at = 0;
  while (at < expected.length && actual[at] === expected[at]) at++;
  assert.equal(
    actual.slice(Math.max(0, at - 30), at + 30),
    expected.slice(Math.max(0, at - 30), at + 30),
    `saved text parts from the plain box's at ${at} after ${JSON.stringify(steps)}`,
  );
  assert.equal(actual.length, expected.length);
}

const cards = {};
const cardFor = async (name) => (cards[name] ??= await cardOf(name));

// Every random sequence that once failed, as it ran. One still open is run and reported as to do,
// with what it still gets wrong.
const failed = JSON.parse(
  readFileSync(new URL("longtext.failed.json", import.meta.url), "utf8"),
);
for (const [i, { text, steps, open }] of failed.entries())
  test(
    `failed sequence ${i + 1} (${text}) ends as in a plain box`,
    { todo: open },
    async () => {
      await differential(text, await cardFor(text), steps);
    },
  );

for (const { what, text, steps } of FIXED)
  test(`${what} (${text}) ends as in a plain box`, async () => {
    await differential(text, await cardFor(text), steps);
  });

// Every sequence runs; the test fails at the end, naming each seed that failed.
for (const name of Object.keys(TEXTS))
  test(`random keys, pastes, scrolls and clicks in ${name} end as in a plain box`, async () => {
    const card = await cardFor(name);
    const failures = [];
    for (let i = 0; i < SEQUENCES; i++) {
      const seed = FIRST_SEED + i;
      try {
        await differential(name, card, sequenceFor(seed, TEXTS[name]));
      } catch (error) {
        failures.push(`seed ${seed}: ${error.message}`);
      }
    }
    console.log(
      `${name}: ${SEQUENCES} sequences from seed ${FIRST_SEED}, ${failures.length} failed`,
    );
    assert.deepEqual(failures, []);
  });
