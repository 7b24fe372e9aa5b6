// Opening and panning large functions on the canvas, in headless Chromium through the browser
// host. Prints the time from the click on the function row until every node card is rendered,
// for 200 and 2,000 nodes, their ratio (goal: at most 11), and the median frame time while the
// 2,000-node canvas is panned. Nothing here asserts a time.
//
// Run from the page folder after building the program:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/canvas_open.bench.mjs

import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { postToPlugin } from "../ui/e2e/sidebarClient.mjs";

const RATIO_GOAL = 11;
const FRAME_MS_60HZ = 1000 / 60;
const ROUNDS = Number(process.env.ROUNDS ?? 3);

// A function of n nodes in rows: each a call with an exec in and out and two data pins,
// chained by exec wires, every other one fed by its neighbour's data output.
function bigFunction(name, n) {
  const nodes = [];
  const edges = [];
  for (let i = 0; i < n; i++) {
    const id = `${name}-${i}`;
    nodes.push({
      id,
      node_type: i === 0 ? "FEntry" : "F",
      name: i === 0 ? name : `Call ${i % 37}`,
      x: (i % 40) * 320,
      y: Math.floor(i / 40) * 180,
      pins: [
        { id: `${id}-in`, name: "execute", direction: "input", pin_type: "exec" },
        { id: `${id}-out`, name: "then", direction: "output", pin_type: "exec" },
        { id: `${id}-v`, name: "Value", direction: "input", pin_type: "float", default_value: "1.5" },
        { id: `${id}-r`, name: "Result", direction: "output", pin_type: "float" },
      ],
    });
    if (i > 0) {
      const prev = `${name}-${i - 1}`;
      edges.push({ from_node: prev, from_pin: `${prev}-out`, to_node: id, to_pin: `${id}-in` });
      if (i % 2 === 0)
        edges.push({ from_node: prev, from_pin: `${prev}-r`, to_node: id, to_pin: `${id}-v` });
    }
  }
  return { name, nodes, edges };
}

// Clicks the row and waits, frame by frame, until n cards are in the page.
function timeOpen(page, name, n) {
  return page.evaluate(
    ([name, n]) =>
      new Promise((resolve) => {
        const row = document.querySelector(`[role="treeitem"][aria-label="${name}"]`);
        const start = performance.now();
        row.click();
        const check = () => {
          if (document.querySelectorAll("[data-node-card]").length >= n)
            resolve(performance.now() - start);
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
    [name, n],
  );
}

async function panMedianFrame(page) {
  await page.evaluate(() => {
    window.__frames = [];
    let last = performance.now();
    const tick = (now) => {
      window.__frames.push(now - last);
      last = now;
      if (window.__framesOn) requestAnimationFrame(tick);
    };
    window.__framesOn = true;
    requestAnimationFrame(tick);
  });
  const box = await page.locator(".react-flow__pane").boundingBox();
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  await page.mouse.move(cx, cy);
  await page.mouse.down({ button: "right" });
  for (let i = 0; i < 120; i++)
    await page.mouse.move(cx + 200 * Math.sin(i / 10), cy + 120 * Math.cos(i / 10));
  await page.mouse.up({ button: "right" });
  const frames = await page.evaluate(() => {
    window.__framesOn = false;
    return window.__frames.slice(1);
  });
  frames.sort((a, b) => a - b);
  return { median: frames[Math.floor(frames.length / 2)], count: frames.length };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const program = await startProgram();
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.route("**/version.json", (route) => route.abort());
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(program.url);
  await listening;
  const sizes = [200, 2000];
  const answer = await postToPlugin(program, "/blueprint", {
    project: "Bench",
    blueprint: "BP_Bench",
    functions: [...sizes.map((n) => bigFunction(`Open${n}`, n)), { name: "Idle" }],
  });
  if (answer.status !== 200) throw new Error(`post failed: ${answer.status} ${answer.body}`);
  await page.locator('[role="treeitem"][aria-label="Idle"]').waitFor();

  const times = {};
  for (const n of sizes) {
    const rounds = [];
    for (let r = 0; r < ROUNDS; r++) {
      await page.locator('[role="treeitem"][aria-label="Idle"]').click();
      await page.waitForFunction(() => document.querySelectorAll("[data-node-card]").length <= 1);
      if (process.env.DEBUG) console.error("idle shown");
      rounds.push(await timeOpen(page, `Open${n}`, n));
    }
    times[n] = median(rounds);
    console.log(`open ${String(n).padStart(5)} nodes: ${times[n].toFixed(0).padStart(6)} ms (median of ${ROUNDS})`);
  }
  const ratio = times[2000] / times[200];
  console.log(
    `open 2,000 ÷ open 200: ${ratio.toFixed(2)} (goal ≤ ${RATIO_GOAL}: ${(RATIO_GOAL / ratio).toFixed(2)}× the limit's speed)`,
  );
  const pan = await panMedianFrame(page);
  console.log(
    `panning 2,000 nodes: median frame ${pan.median.toFixed(1)} ms over ${pan.count} frames (a 60 Hz frame is ${FRAME_MS_60HZ.toFixed(1)} ms: ${(FRAME_MS_60HZ / pan.median).toFixed(2)}× its speed)`,
  );
} finally {
  await browser.close();
  await program.stop();
}
