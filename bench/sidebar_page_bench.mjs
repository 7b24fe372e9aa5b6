// How the sidebar's Blueprint tree scales: a project of 100 and one of 1,000 Blueprints with
// 10 functions each, posted as the editor plug-in posts them, shown in headless Chromium
// through the browser host. Prints the time from a click on the project to its rendered tree
// (all functions loaded), and from a keystroke in the filter to the updated tree, for both
// sizes and their ratio; ten times the data should cost at most 11 times the time. Then, in a
// project of 300 Blueprints, the time from the tree's first row after a reload of the page to
// the last function (in the last Blueprint) shown again in the workspace, beside its 1 s limit.
//
// Run from the page folder after a build:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/sidebar_page_bench.mjs
// Nothing here asserts a time.
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { postToPlugin } from "../ui/e2e/sidebarClient.mjs";

const FUNCTIONS = 10;
const SIZES = [100, 1000];
const RUNS = 3;
const KEYS = ["5", "7", "3", "9", "1", "8", "2"];
const RATIO_LIMIT = 11;
const RESTORE_BLUEPRINTS = 300;
const RESTORE_LIMIT_MS = 1000;
const FRAME_MS = 1000 / 60;

async function post(program, body) {
  const answer = await postToPlugin(program, "/blueprint", body);
  if (answer.status !== 200) throw new Error(`status ${answer.status}`);
}

async function seed(program, project, blueprints) {
  for (let b = 0; b < blueprints; b++) {
    const name = `BP_${String(b).padStart(4, "0")}`;
    const functions = Array.from({ length: FUNCTIONS }, (_, f) => ({
      name: `Fn_${String(b).padStart(4, "0")}_${f}`,
    }));
    await post(program, { project, blueprint: name, functions });
  }
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function openPage(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 1200, height: 900 },
  });
  await context.route("**/version.json", (route) => route.abort());
  const page = await context.newPage();
  await page.goto(url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByRole("button")
    .first()
    .waitFor();
  return { page, context };
}

/** Click on the project row to the first function row on screen, timed in the page. */
function activationMs(page, project) {
  return page.evaluate(
    (name) =>
      new Promise((resolve) => {
        const rows = [
          ...document.querySelectorAll('[aria-label="Projects"] button'),
        ];
        const start = performance.now();
        rows.find((r) => r.textContent === name).click();
        const poll = () => {
          if (document.querySelector('[role="tree"] [aria-label^="Fn_"]'))
            resolve(performance.now() - start);
          else requestAnimationFrame(poll);
        };
        requestAnimationFrame(poll);
      }),
    project,
  );
}

/** Keydown in the filter to the frame after the tree changed, for each key, timed in the page. */
async function keystrokeMs(page) {
  const filter = page.getByPlaceholder("Filter… (or Ctrl+O)");
  await page.evaluate(() => {
    const input = document.querySelector(
      'input[placeholder="Filter… (or Ctrl+O)"]',
    );
    const tree = document.querySelector('[role="tree"]');
    window.__benchTimes = [];
    let start = 0;
    input.addEventListener("keydown", () => (start = performance.now()), true);
    new MutationObserver(() => {
      if (!start) return;
      const began = start;
      start = 0;
      requestAnimationFrame(() =>
        window.__benchTimes.push(performance.now() - began),
      );
    }).observe(tree, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
  });
  for (const [i, key] of KEYS.entries()) {
    await filter.fill("");
    await filter.press(key);
    await page.waitForFunction((n) => window.__benchTimes.length > n, i);
  }
  return page.evaluate(() => window.__benchTimes);
}

async function measure(browser, url, project) {
  const activation = [];
  const keystroke = [];
  for (let r = 0; r < RUNS; r++) {
    const { page, context } = await openPage(browser, url);
    activation.push(await activationMs(page, project));
    keystroke.push(...(await keystrokeMs(page)));
    await context.close();
  }
  return { activation: median(activation), keystroke: median(keystroke) };
}

/** Tree shown to the workspace header naming the last function again, after a reload. */
async function restoreMs(browser, url, project) {
  const last = String(RESTORE_BLUEPRINTS - 1).padStart(4, "0");
  const expected = `BP_${last}/Fn_${last}_${FUNCTIONS - 1}`;
  const { page, context } = await openPage(browser, url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(project, { exact: true })
    .click();
  await page.keyboard.press("Control+o");
  await page
    .getByPlaceholder("Search blueprints and functions…")
    .fill(`Fn_${last}_${FUNCTIONS - 1}`);
  await page
    .getByRole("option", { name: new RegExp(`Fn_${last}_${FUNCTIONS - 1}`) })
    .click({ timeout: 120000 });
  await page.waitForFunction(
    (text) =>
      document.querySelector('main section[aria-label="Blueprints"] h1')
        ?.textContent === text,
    expected,
  );
  // Each frame notes when the tree first shows a row and when the header names the function.
  await page.addInitScript((text) => {
    const poll = () => {
      const now = performance.now();
      if (
        !window.__treeAt &&
        document.querySelector('[role="tree"] [role="treeitem"]')
      )
        window.__treeAt = now;
      if (
        document.querySelector('main section[aria-label="Blueprints"] h1')
          ?.textContent === text
      )
        window.__restoredAt = now;
      else requestAnimationFrame(poll);
    };
    requestAnimationFrame(poll);
  }, expected);
  const times = [];
  for (let r = 0; r < RUNS; r++) {
    await page.reload();
    await page.waitForFunction(() => window.__restoredAt !== undefined);
    const { treeAt, restoredAt } = await page.evaluate(() => ({
      treeAt: window.__treeAt ?? 0,
      restoredAt: window.__restoredAt,
    }));
    times.push({ tree: treeAt, restored: restoredAt });
  }
  await context.close();
  return {
    tree: median(times.map((t) => t.tree)),
    restored: median(times.map((t) => t.restored)),
    after: median(times.map((t) => t.restored - t.tree)),
  };
}

const program = await startProgram();
const browser = await launchBrowser({ full: true });
try {
  const results = {};
  for (const size of SIZES) {
    await seed(program, `Bench${size}`, size);
    results[size] = await measure(browser, program.url, `Bench${size}`);
  }
  const [small, large] = SIZES.map((s) => results[s]);
  const line = (label, key) => {
    const ratio = large[key] / small[key];
    console.log(
      `${label.padEnd(34)} ${SIZES[0]} BPs ${small[key].toFixed(1).padStart(7)} ms   ` +
        `${SIZES[1]} BPs ${large[key].toFixed(1).padStart(7)} ms   ratio ${ratio.toFixed(2)} ` +
        `(limit ${RATIO_LIMIT}: ${(RATIO_LIMIT / ratio).toFixed(2)}x inside it)`,
    );
  };
  console.log(
    `sidebar tree, ${FUNCTIONS} functions per Blueprint, median of ${RUNS} pages`,
  );
  line("activation to rendered tree", "activation");
  line("filter keystroke to updated tree", "keystroke");

  await seed(program, "Restore", RESTORE_BLUEPRINTS);
  const restore = await restoreMs(browser, program.url, "Restore");
  // Frames are the measure's grain: a restore in the tree's own frame counts as one frame.
  const after = Math.max(restore.after, FRAME_MS);
  console.log(
    `${"reload to tree / to last function".padEnd(34)} ${RESTORE_BLUEPRINTS} BPs ` +
      `${restore.tree.toFixed(1).padStart(7)} ms / ${restore.restored.toFixed(1)} ms`,
  );
  console.log(
    `${"tree to restored last function".padEnd(34)} ${RESTORE_BLUEPRINTS} BPs ` +
      `${restore.after.toFixed(1).padStart(7)} ms   (limit ${RESTORE_LIMIT_MS} ms: ` +
      `${(RESTORE_LIMIT_MS / after).toFixed(2)}x inside it)`,
  );
} finally {
  await browser.close();
  await program.stop();
}
