// The background pseudocode pass after Blueprints arrive, in headless Chromium through the
// browser host, with the page open as the editor plug-in posts:
// 1. a Blueprint of 10 functions of 5,000 stored nodes (its size is printed; the 36 MB one that
//    first showed the stall had longer texts) while a canvas is open: the longest
//    task of the page's thread (from a Chromium trace, so tasks under 50 ms count too, with the
//    browser step that ran it), and the longest run of its own scripts, from the post until every
//    function's pseudocode is cached (limit 100 ms);
// 2. a project of 300 Blueprints of 20 functions, posted one after another: while its pass runs,
//    the time from a click on Collapse all, a click on Expand all and a filter keystroke (each
//    input event's time) to the first frame after the tree changed (limit 100 ms).
// Each figure is printed beside its limit as limit ÷ figure. Nothing here asserts a time.
//
// Run from the page folder after building the program:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/pseudocode_pass.bench.mjs
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { command, postToPlugin } from "../ui/e2e/sidebarClient.mjs";
import { chainFunction } from "../ui/e2e/workspaceFixture.mjs";

const LIMIT_MS = 100;
const BIG_FUNCTIONS = 10;
const BIG_NODES = 5000;
const WIDE_BLUEPRINTS = 300;
const WIDE_FUNCTIONS = 20;
const WIDE_NODES = 12;
const ROUNDS = 3;
const KEYS = ["5", "7", "3", "9", "1", "8", "2"];

async function post(program, body) {
  const answer = await postToPlugin(program, "/blueprint", body);
  if (answer.status !== 200)
    throw new Error(`post: ${answer.status} ${answer.body}`);
  return JSON.parse(answer.body);
}

async function openPage(browser, url) {
  const page = await browser.newPage({
    viewport: { width: 1280, height: 800 },
  });
  await page.route("**/version.json", (route) => route.abort());
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(url);
  await listening;
  return page;
}

/** Whether every function of the Blueprint has its pseudocode cached. */
async function cached(program, blueprintId) {
  const functions = await command(program, "list_functions", { blueprintId });
  for (const fn of functions) {
    const entry = await command(program, "get_bgl_cache", {
      functionId: fn.id,
    });
    if (!entry?.pseudo_text) return false;
  }
  return true;
}

const waitUntil = async (probe) => {
  while (!(await probe())) await new Promise((r) => setTimeout(r, 250));
};

/** The longest task of the pages' main threads in a trace, with where Chromium posted it. */
function longestTask(trace) {
  const events = JSON.parse(trace.toString()).traceEvents;
  const mains = new Set(
    events
      .filter(
        (e) => e.name === "thread_name" && e.args.name === "CrRendererMain",
      )
      .map((e) => `${e.pid}:${e.tid}`),
  );
  // A nested run loop runs tasks inside a task: only the outermost ones count.
  const tasks = [];
  const ends = new Map();
  const ran = events
    .filter(
      (e) =>
        e.ph === "X" &&
        e.name === "ThreadControllerImpl::RunTask" &&
        mains.has(`${e.pid}:${e.tid}`),
    )
    .sort((a, b) => a.ts - b.ts);
  for (const e of ran) {
    const thread = `${e.pid}:${e.tid}`;
    if (e.ts < (ends.get(thread) ?? 0)) continue;
    ends.set(thread, e.ts + e.dur);
    tasks.push(e);
  }
  const longest = tasks.reduce((a, b) => (b.dur > a.dur ? b : a), { dur: 0 });
  const from = longest.args?.src_file
    ? `${longest.args.src_file.split("/").pop()} ${longest.args.src_func}`
    : "none";
  return {
    ms: longest.dur / 1000,
    from,
    over: (ms) => tasks.filter((t) => t.dur > ms * 1000).length,
  };
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const beside = (label, ms) =>
  console.log(
    `${label.padEnd(44)} ${ms.toFixed(1).padStart(7)} ms   (limit ${LIMIT_MS} ms: ` +
      `${(LIMIT_MS / ms).toFixed(2)}x inside it)`,
  );

async function bigPost(program, browser) {
  const page = await openPage(browser, program.url);
  await post(program, {
    project: "Pass Bench",
    blueprint: "BP_Small",
    functions: [chainFunction("Small", 4, { prefix: "small" })],
  });
  await page.getByRole("treeitem", { name: "Small", exact: true }).click();
  await page.locator("[data-node-card]").first().waitFor();
  await page.evaluate(() => {
    window.__scripts = [];
    new PerformanceObserver((list) => {
      for (const frame of list.getEntries())
        for (const script of frame.scripts)
          window.__scripts.push(script.duration);
    }).observe({ type: "long-animation-frame" });
  });
  const functions = Array.from({ length: BIG_FUNCTIONS }, (_, f) =>
    chainFunction(`Big${f}`, BIG_NODES, { prefix: `big${f}` }),
  );
  const body = { project: "Pass Bench", blueprint: "BP_Big", functions };
  const bytes = JSON.stringify(body).length;
  // Only the top-level tasks are recorded: the trace itself costs the page next to nothing.
  await browser.startTracing(page, { categories: ["toplevel"] });
  const began = Date.now();
  const { blueprint_id } = await post(program, body);
  await waitUntil(() => cached(program, blueprint_id));
  const seconds = (Date.now() - began) / 1000;
  const tasks = longestTask(await browser.stopTracing());
  const scripts = await page.evaluate(() => window.__scripts);
  await page.close();
  console.log(
    `${(bytes / 1e6).toFixed(1)} MB Blueprint, ${BIG_FUNCTIONS} x ${BIG_NODES} nodes, canvas open: ` +
      `cached in ${seconds.toFixed(1)} s, ${tasks.over(50)} tasks over 50 ms, ` +
      `${tasks.over(LIMIT_MS)} over ${LIMIT_MS} ms`,
  );
  beside("longest page task from post to cached", tasks.ms);
  console.log(`  (posted by ${tasks.from})`);
  // Driven through DevTools, Chromium also decodes a copy of every answer for its network panel
  // on the thread that receives it; the page's own scripts are timed apart from that. Only
  // frames over 50 ms report their scripts.
  if (scripts.length === 0)
    console.log("longest run of the page's own scripts: no frame over 50 ms");
  else beside("longest run of the page's own scripts", Math.max(...scripts));
}

/** Times one input on the page: its event's time to the frame after the tree changed. */
function timeInput(page, type) {
  return page.evaluate((type) => {
    const tree = document.querySelector('[role="tree"]');
    window.__time = null;
    let start = 0;
    const onInput = (e) => (start = e.timeStamp);
    document.addEventListener(type, onInput, { capture: true, once: true });
    const observer = new MutationObserver(() => {
      if (!start) return;
      const began = start;
      start = 0;
      observer.disconnect();
      requestAnimationFrame(() => (window.__time = performance.now() - began));
    });
    observer.observe(tree, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
  }, type);
}

const timeTaken = (page) =>
  page
    .waitForFunction(() => window.__time !== null, null, { timeout: 60_000 })
    .then(() => page.evaluate(() => window.__time));

async function widePass(program, browser) {
  const page = await openPage(browser, program.url);
  let last = null;
  const began = Date.now();
  for (let b = 0; b < WIDE_BLUEPRINTS; b++) {
    const bp = `BP_${String(b).padStart(3, "0")}`;
    const functions = Array.from({ length: WIDE_FUNCTIONS }, (_, f) =>
      chainFunction(`Fn_${b}_${f}`, WIDE_NODES, { prefix: `w${b}-${f}` }),
    );
    last = await post(program, {
      project: "Wide Bench",
      blueprint: bp,
      functions,
    });
  }
  console.log(
    `${WIDE_BLUEPRINTS} x ${WIDE_FUNCTIONS} functions posted in ${((Date.now() - began) / 1000).toFixed(1)} s`,
  );
  // The tree draws only the rows in sight; the events of the last posts settle meanwhile.
  await page
    .getByRole("tree", { name: "Blueprints" })
    .getByRole("treeitem", { name: "BP_000", exact: true })
    .waitFor({ timeout: 120_000 });
  await page.waitForTimeout(2000);

  const collapse = [];
  const expand = [];
  const keys = [];
  const running = async () => !(await cached(program, last.blueprint_id));
  const runningBefore = await running();
  for (let r = 0; r < ROUNDS; r++) {
    await timeInput(page, "click");
    await page.getByTitle("Collapse all", { exact: true }).click();
    collapse.push(await timeTaken(page));
    await timeInput(page, "click");
    await page.getByTitle("Expand all", { exact: true }).click();
    expand.push(await timeTaken(page));
  }
  const filter = page.getByPlaceholder("Filter… (or Ctrl+O)");
  for (const key of KEYS) {
    await filter.fill("");
    await page.waitForTimeout(50);
    await timeInput(page, "keydown");
    await filter.press(key);
    keys.push(await timeTaken(page));
  }
  const runningAfter = await running();
  await page.close();
  console.log(
    `during the pass of ${WIDE_BLUEPRINTS * WIDE_FUNCTIONS} functions ` +
      `(still running at the first input: ${runningBefore}, at the last: ${runningAfter}):`,
  );
  beside(`Collapse all, worst of ${ROUNDS}`, Math.max(...collapse));
  beside(`Expand all, worst of ${ROUNDS}`, Math.max(...expand));
  beside(`filter keystroke, worst of ${KEYS.length}`, Math.max(...keys));
  beside(`filter keystroke, median of ${KEYS.length}`, median(keys));
}

const program = await startProgram();
const browser = await launchBrowser({ full: true });
try {
  await bigPost(program, browser);
  await widePass(program, browser);
} finally {
  await browser.close();
  await program.stop();
}
