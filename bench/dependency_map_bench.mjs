// How the dependency map scales: projects of 50 and 500 Blueprints, each Blueprint calling ten
// functions of ten others (500 and 5,000 calls), posted as the editor plug-in posts them and
// shown in headless Chromium through the browser host. Prints the time from a click on the
// map's rail button to the drawn map for both sizes and their ratio (ten times the Blueprints
// should cost at most 11 times the time), and the median frame time while panning the larger
// map, one pointer move per frame, beside the 60 Hz frame budget.
//
// Run from the page folder after a build:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/dependency_map_bench.mjs
// Nothing here asserts a time.
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { postToPlugin } from "../ui/e2e/sidebarClient.mjs";

const SIZES = [50, 500];
const CALLS_PER_BLUEPRINT = 10;
const RUNS = 3;
const PAN_FRAMES = 120;
const RATIO_LIMIT = 11;
const FRAME_BUDGET_MS = 1000 / 60;

async function post(program, body) {
  const answer = await postToPlugin(program, "/blueprint", body);
  if (answer.status !== 200) throw new Error(`status ${answer.status}`);
}

const bpName = (project, i) => `${project}_BP_${String(i).padStart(4, "0")}`;
const fnName = (project, i) => `${project}_Fn_${String(i).padStart(4, "0")}`;

/** Blueprint i owns one function and calls the functions of the next ten Blueprints around. */
async function seed(program, project, size) {
  for (let i = 0; i < size; i++) {
    const nodes = Array.from({ length: CALLS_PER_BLUEPRINT }, (_, k) => ({
      id: `${project}-${i}-call-${k}`,
      node_type: "F",
      name: fnName(project, (i + 1 + k) % size),
      x: 0,
      y: 0,
      pins: [],
    }));
    await post(program, {
      project,
      blueprint: bpName(project, i),
      functions: [
        { name: fnName(project, i) },
        { name: "Calls", nodes, edges: [] },
      ],
    });
  }
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function openProject(browser, url, project) {
  const context = await browser.newContext({
    viewport: { width: 1400, height: 900 },
  });
  await context.route("**/version.json", (route) => route.abort());
  // Counts the page's commands in flight, so the timing starts once the sidebar's own loads
  // for the project (one per Blueprint) have finished instead of queueing behind them.
  await context.addInitScript(() => {
    const fetch = window.fetch.bind(window);
    window.__commandsInFlight = 0;
    window.fetch = async (...args) => {
      const counted = String(args[0]).includes("/ipc/");
      if (counted) window.__commandsInFlight++;
      try {
        return await fetch(...args);
      } finally {
        if (counted) window.__commandsInFlight--;
      }
    };
  });
  const page = await context.newPage();
  await page.goto(url);
  await page.getByTitle("Blueprints (Ctrl+1)").click();
  await page
    .getByRole("list", { name: "Projects" })
    .getByRole("button", { name: project, exact: true })
    .click();
  await page
    .getByRole("tree", { name: "Blueprints" })
    .getByRole("treeitem", { name: bpName(project, 0), exact: true })
    .waitFor();
  await page.waitForFunction(() => window.__commandsInFlight === 0);
  await page.waitForTimeout(500);
  await page.waitForFunction(() => window.__commandsInFlight === 0);
  return { page, context };
}

/** Click on the rail button to the frame after every box and arrow is in the map. */
function firstDrawMs(page, size) {
  return page.evaluate(
    ({ size, calls }) =>
      new Promise((resolve) => {
        const button = document.querySelector(
          '[title="Dependency Map (Ctrl+6)"]',
        );
        const start = performance.now();
        button.click();
        const poll = () => {
          const map = document.querySelector(
            'svg[aria-label="Dependency map canvas"]',
          );
          const drawn =
            map &&
            map.querySelectorAll("[data-node-id]").length === size &&
            map.querySelectorAll("path[aria-label]").length === calls;
          if (drawn)
            requestAnimationFrame(() => resolve(performance.now() - start));
          else requestAnimationFrame(poll);
        };
        requestAnimationFrame(poll);
      }),
    { size, calls: size * CALLS_PER_BLUEPRINT },
  );
}

/** A pan driven one pointer move per frame; answers the times between frames. */
function panFrameTimes(page) {
  return page.evaluate(
    (frames) =>
      new Promise((resolve) => {
        const canvas = document.querySelector(
          'svg[aria-label="Dependency map canvas"]',
        ).parentElement;
        const rect = canvas.getBoundingClientRect();
        const x0 = rect.left + 5;
        const y0 = rect.top + 5;
        canvas.dispatchEvent(
          new MouseEvent("mousedown", {
            bubbles: true,
            clientX: x0,
            clientY: y0,
          }),
        );
        const stamps = [];
        const frame = (now) => {
          stamps.push(now);
          const k = stamps.length;
          window.dispatchEvent(
            new MouseEvent("mousemove", {
              clientX: x0 + (k % 200),
              clientY: y0 + ((k * 3) % 150),
            }),
          );
          if (k <= frames) requestAnimationFrame(frame);
          else {
            window.dispatchEvent(new MouseEvent("mouseup"));
            resolve(stamps.slice(1).map((t, i) => t - stamps[i]));
          }
        };
        requestAnimationFrame(frame);
      }),
    PAN_FRAMES,
  );
}

const program = await startProgram();
const browser = await launchBrowser({ full: true });
try {
  const draw = {};
  let frames = [];
  for (const size of SIZES) {
    const project = `Map${size}`;
    await seed(program, project, size);
    const times = [];
    for (let r = 0; r < RUNS; r++) {
      const { page, context } = await openProject(
        browser,
        program.url,
        project,
      );
      times.push(await firstDrawMs(page, size));
      if (size === SIZES[1]) frames.push(...(await panFrameTimes(page)));
      await context.close();
    }
    draw[size] = median(times);
  }
  const [small, large] = SIZES.map((s) => draw[s]);
  const ratio = large / small;
  const frame = median(frames);
  console.log(
    `dependency map, ${CALLS_PER_BLUEPRINT} calls per Blueprint, median of ${RUNS} pages`,
  );
  console.log(
    `${"rail click to drawn map".padEnd(30)} ${SIZES[0]} BPs ${small.toFixed(1).padStart(7)} ms   ` +
      `${SIZES[1]} BPs ${large.toFixed(1).padStart(7)} ms   ratio ${ratio.toFixed(2)} ` +
      `(limit ${RATIO_LIMIT}: ${(RATIO_LIMIT / ratio).toFixed(2)}x inside it)`,
  );
  console.log(
    `${"panning at 500 BPs".padEnd(30)} median frame ${frame.toFixed(1)} ms over ${frames.length} frames ` +
      `(budget ${FRAME_BUDGET_MS.toFixed(1)} ms: ${(FRAME_BUDGET_MS / frame).toFixed(2)}x the frame rate)`,
  );
} finally {
  await browser.close();
  await program.stop();
}
