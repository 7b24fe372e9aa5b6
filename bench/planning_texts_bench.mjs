// How the planning views take long texts: a card description and a design's overview and step
// instructions, once as 500,000 lines (13 MB) and once as one paragraph of 1 MB, in headless
// Chromium through the browser host. Prints, for each, the time from the click that opens the
// text to its first painted frame, the median time from a keystroke in it to the painted frame
// (also of ArrowDown with the caret scrolled out of view), and for the card's Save the time until
// "Card saved" shows and the longest task the page ran meanwhile, each beside its limit (at least
// 1 in the last column meets it: 1 s to open a card, 500 ms a design, 50 ms a key in 500,000 lines
// and 100 ms in a line of 1 MB, 2 s to save and no task over 200 ms while saving), then the
// commands the save sent: when each left and when its answer began and ended.
//
// Run from the page folder after a build:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/planning_texts_bench.mjs
// Nothing here asserts a time.
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { command } from "../ui/e2e/sidebarClient.mjs";

const CARD_OPEN_LIMIT = 1000;
const OPEN_LIMIT = 500;
const SAVE_LIMIT = 2000;
const TASK_LIMIT = 200;
const KEYS = 9;
// Each text and the limit of its keys' median.
const TEXTS = {
  // 13 MB, as long a description as users have reported.
  "500,000 lines": {
    text: "a line of some twenty-five\n".repeat(500_000),
    keyLimit: 50,
  },
  "one 1 MB paragraph": { text: "word ".repeat(200_000), keyLimit: 100 },
};

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Clicks the element and waits for the selector's element and the frame painted after it. */
function openMs(page, click, selector) {
  return page.evaluate(
    ([click, selector]) =>
      new Promise((resolve) => {
        const start = performance.now();
        document.querySelector(click).click();
        const poll = () => {
          if (!document.querySelector(selector)) return setTimeout(poll, 0);
          requestAnimationFrame(() =>
            setTimeout(() => resolve(performance.now() - start), 0),
          );
        };
        poll();
      }),
    [click, selector],
  );
}

/**
 * Median time from a key press in the focused box to the frame painted after the box took it, as
 * `taken` on the page shows; `before` runs ahead of each press.
 */
async function keysMs(page, selector, key, taken, before = async () => {}) {
  await page.locator(selector).focus();
  await page.evaluate((taken) => {
    window.__keys = [];
    // Only this measure's listeners count its keys.
    window.__keysDone?.abort();
    window.__keysDone = new AbortController();
    const options = { capture: true, signal: window.__keysDone.signal };
    let start = 0;
    document.addEventListener(
      "keydown",
      () => (start = performance.now()),
      options,
    );
    document.addEventListener(
      taken,
      () =>
        requestAnimationFrame(() =>
          setTimeout(() => window.__keys.push(performance.now() - start), 0),
        ),
      options,
    );
  }, taken);
  for (let i = 0; i < KEYS; i++) {
    await before();
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.__keys.length > n, i);
  }
  return median(await page.evaluate(() => window.__keys));
}

// The editor takes a typed letter in its own handler of "beforeinput", which cancels the
// browser's edit and so its "input" event.
const keyMs = (page, selector) => keysMs(page, selector, "x", "beforeinput");

/** Scrolls the box's editor 20 views on, and waits until it has drawn them. */
const scrollAway = (page, selector) =>
  page.evaluate(
    (selector) =>
      new Promise((resolve) => {
        const scroller = document
          .querySelector(selector)
          .closest(".cm-scroller");
        scroller.scrollTop += scroller.clientHeight * 20;
        requestAnimationFrame(() => requestAnimationFrame(resolve));
      }),
    selector,
  );

/**
 * ArrowDown pressed with the caret scrolled out of view: the editor then works the row out on a
 * copy of the lines around the caret.
 */
const rowKeyMs = (page, selector) =>
  keysMs(page, selector, "ArrowDown", "keydown", () =>
    scrollAway(page, selector),
  );

/** Clicks the pane's Save: the time until "Card saved" shows and the longest task meanwhile. */
function saveMs(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const tasks = [];
        const observer = new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) tasks.push(entry.duration);
        });
        observer.observe({ type: "longtask" });
        const pane = document.querySelector('aside[aria-label="Card details"]');
        const save = [...pane.querySelectorAll("button")].find(
          (b) => b.textContent === "Save",
        );
        const start = performance.now();
        save.click();
        const poll = () => {
          const shown = [...document.querySelectorAll('[role="status"]')].some(
            (n) => n.textContent.includes("Card saved"),
          );
          if (!shown) return setTimeout(poll, 10);
          const ms = performance.now() - start;
          requestAnimationFrame(() =>
            setTimeout(() => {
              observer.disconnect();
              const clock = performance.timeOrigin;
              resolve({
                ms,
                longest: Math.max(0, ...tasks),
                from: clock + start,
                to: clock + start + ms,
              });
            }, 0),
          );
        };
        poll();
      }),
  );
}

/**
 * Notes each command the page or its worker sends until the answer to `last` ends: its name and,
 * in wall-clock milliseconds, when it was sent, when its answer began and when it ended.
 */
function watchCommands(page, last) {
  const sent = [];
  const ended = page.waitForEvent("requestfinished", {
    predicate: (request) => {
      const match = /\/ipc\/([^/?#]+)$/.exec(request.url());
      if (match) {
        const { startTime, responseStart, responseEnd } = request.timing();
        sent.push({
          name: decodeURIComponent(match[1]),
          sent: startTime,
          answered: startTime + responseStart,
          ended: startTime + responseEnd,
        });
      }
      return match?.[1] === last;
    },
    timeout: 0,
  });
  return ended.then(() => sent);
}

/** The steps of a save, each command's times counted from the click. */
function saveSteps(saved, commands) {
  const at = (time) => (time - saved.from).toFixed(0).padStart(6);
  const rows = commands.map(
    (c) =>
      `    ${c.name.padEnd(12)} sent ${at(c.sent)}   answer from ${at(c.answered)} to ${at(c.ended)} ms`,
  );
  return [...rows, `    toast shown  ${at(saved.to)} ms`].join("\n");
}

const line = (what, ms, limit) =>
  `  ${what.padEnd(10)} ${ms.toFixed(0).padStart(6)} ms   limit ${limit} ms   limit ÷ ours ${(limit / ms).toFixed(2)}`;

const program = await startProgram();
const browser = await launchBrowser({ full: true });
try {
  for (const [name, { text, keyLimit }] of Object.entries(TEXTS)) {
    const project = await command(program, "create_project", {
      input: { name: `Texts ${name}`, directory: `/tmp/texts-${Date.now()}` },
    });
    await command(program, "create_card", {
      input: {
        project_id: project.id,
        kind: "note",
        title: "Long",
        body: text,
      },
    });
    const design = await command(program, "create_design", {
      input: { project_id: project.id, title: "Long", overview: text },
    });
    await command(program, "create_design_step", {
      input: { design_id: design.id, title: "Long step", instructions: text },
    });

    const context = await browser.newContext({
      viewport: { width: 1280, height: 800 },
    });
    await context.route("**/version.json", (route) => route.abort());
    const page = await context.newPage();
    await page.goto(program.url);
    await page
      .getByRole("list", { name: "Projects" })
      .getByText(project.name, { exact: true })
      .click();
    console.log(`${name}:`);

    await page.getByRole("button", { name: "Cards (Ctrl+2)" }).click();
    await page.getByRole("article", { name: "Long" }).waitFor();
    const card = await openMs(
      page,
      'article[aria-label="Long"]',
      '[aria-label="Card description"]',
    );
    console.log(line("card open", card, CARD_OPEN_LIMIT));
    const cardKey = await keyMs(page, '[aria-label="Card description"]');
    console.log(line("card key", cardKey, keyLimit));
    const rowKey = await rowKeyMs(page, '[aria-label="Card description"]');
    console.log(line("row key", rowKey, keyLimit));
    const commands = watchCommands(page, "update_card");
    const saved = await saveMs(page);
    console.log(line("card save", saved.ms, SAVE_LIMIT));
    console.log(line("save task", saved.longest, TASK_LIMIT));
    console.log(saveSteps(saved, await commands));

    await page.getByRole("button", { name: "Designs (Ctrl+3)" }).click();
    await page
      .getByRole("list", { name: "Designs" })
      .getByText("Long")
      .waitFor();
    const designOpen = await openMs(
      page,
      'ul[aria-label="Designs"] li',
      "#design-overview",
    );
    console.log(line("design open", designOpen, OPEN_LIMIT));
    console.log(
      line("overview key", await keyMs(page, "#design-overview"), keyLimit),
    );
    await page
      .getByRole("treeitem", { name: "Long step" })
      .getByText("click to edit")
      .click({ timeout: 120_000 });
    console.log(
      line(
        "steps key",
        await keyMs(page, '[aria-label="Instructions"]'),
        keyLimit,
      ),
    );
    await context.close();
  }
} finally {
  await browser.close();
  await program.stop();
}
