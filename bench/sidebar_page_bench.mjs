// How the sidebar's Blueprint tree scales: a project of 100 and one of 1,000 Blueprints with
// 10 functions each, posted as the editor plug-in posts them, shown in headless Chromium
// through the browser host. Prints the time from a click on the project to its rendered tree
// (all functions loaded), and from a keystroke in the filter to the updated tree, for both
// sizes and their ratio; ten times the data should cost at most 11 times the time.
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

const program = await startProgram();
const browser = await launchBrowser();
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
} finally {
  await browser.close();
  await program.stop();
}
