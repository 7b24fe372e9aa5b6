// Opening, panning, zooming and dragging large functions on the canvas, in headless Chromium
// through the browser host, side by side with a bare page (bench/bare) that draws the same
// nodes and wires with the canvas library's default nodes. Prints, each beside its limit:
// - open time, from the row click to every card in view painted, ÷ the bare page's time, for
//   2,000 stored nodes and 2,000 nodes drawn from editor text (limit 1.5);
// - 2,000 ÷ 200 stored nodes (limit 11);
// - 90th-percentile and longest frame while panning and while wheel-zooming at fit zoom
//   (limits 50 and 200 ms); the 90th-percentile frame while dragging a node, a pointer move
//   per frame (limit 33 ms per move), and its longest frame;
// - script heap per node at 2,000 ÷ per node at 200 (limit 4);
// - the longest task while 6,400 stored nodes open (limit 200 ms).
// Nothing here asserts a time.
//
// Run from the page folder after building the program:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/canvas_open.bench.mjs

import { readFile } from "node:fs/promises";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { command, postToPlugin } from "../ui/e2e/sidebarClient.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const LIMITS = {
  open: 1.5,
  scaling: 11,
  p90: 50,
  worst: 200,
  drag: 33,
  heap: 4,
  task: 200,
};
const VIEWPORT = { width: 1280, height: 800 };

const uiDir = fileURLToPath(new URL("../ui/", import.meta.url));
const bareDir = fileURLToPath(new URL("./bare/", import.meta.url));

async function importFromUi(name) {
  const pkg = JSON.parse(
    await readFile(join(uiDir, "node_modules", name, "package.json"), "utf8"),
  );
  const entry = pkg.exports["."];
  const file =
    typeof entry === "string"
      ? entry
      : (entry.import?.default ?? entry.import ?? entry.default);
  return import(pathToFileURL(join(uiDir, "node_modules", name, file)).href);
}

// The bare page, built with the page's own tools and packages.
async function buildBarePage() {
  const { build } = await importFromUi("vite");
  const { default: react } = await importFromUi("@vitejs/plugin-react");
  const outDir = mkdtempSync(join(tmpdir(), "wirevane-bare-"));
  const modules = join(uiDir, "node_modules");
  await build({
    configFile: false,
    logLevel: "warn",
    root: bareDir,
    base: "/__bare/",
    plugins: [react()],
    resolve: {
      alias: [
        {
          find: /^(react|react-dom|@xyflow\/react)(\/.*)?$/,
          replacement: `${modules}/$1$2`,
        },
      ],
    },
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
};

// A chain of n calls in rows: each with an exec in and out and two data pins, chained by exec
// wires, every other one fed by its neighbour's data output. Large chains are packed closer so
// that the whole graph fits the view at the canvas's smallest zoom.
function chain(n, prefix) {
  const [columns, dx, dy] = n > 2000 ? [80, 240, 120] : [40, 320, 180];
  const nodes = [];
  const edges = [];
  for (let i = 0; i < n; i++) {
    nodes.push({
      id: `${prefix}${i}`,
      name: i === 0 ? `${prefix}Entry` : `Call ${i % 37}`,
      x: (i % columns) * dx,
      y: Math.floor(i / columns) * dy,
    });
    if (i > 0) {
      edges.push({ from: i - 1, to: i, data: false });
      if (i % 2 === 0) edges.push({ from: i - 1, to: i, data: true });
    }
  }
  return { nodes, edges };
}

function storedFunction(name, n) {
  const { nodes, edges } = chain(n, `${name}-`);
  const pin = (id, pinName, direction, pin_type, extra = {}) => ({
    id,
    name: pinName,
    direction,
    pin_type,
    ...extra,
  });
  return {
    name,
    nodes: nodes.map((node, i) => ({
      id: node.id,
      node_type: i === 0 ? "FEntry" : "F",
      name: node.name,
      x: node.x,
      y: node.y,
      pins: [
        pin(`${node.id}-in`, "execute", "input", "exec"),
        pin(`${node.id}-out`, "then", "output", "exec"),
        pin(`${node.id}-v`, "Value", "input", "float", {
          default_value: "1.5",
        }),
        pin(`${node.id}-r`, "Result", "output", "float"),
      ],
    })),
    edges: edges.map(({ from, to, data }) => ({
      from_node: nodes[from].id,
      from_pin: `${nodes[from].id}-${data ? "r" : "out"}`,
      to_node: nodes[to].id,
      to_pin: `${nodes[to].id}-${data ? "v" : "in"}`,
    })),
  };
}

// The same chain as the editor's clipboard text, and as the plain list the bare page draws.
function textFunction(name, n) {
  const { nodes, edges } = chain(n, "");
  const nodeName = (i) => `K2Node_CallFunction_${i}`;
  const pinId = (i, k) =>
    (i * 4 + k).toString(16).toUpperCase().padStart(32, "0");
  const links = new Map();
  const link = (a, b) => links.set(a, [...(links.get(a) ?? []), b]);
  for (const { from, to, data } of edges) {
    const out = pinId(from, data ? 3 : 1);
    const into = pinId(to, data ? 2 : 0);
    link(out, `${nodeName(to)} ${into}`);
    link(into, `${nodeName(from)} ${out}`);
  }
  const pinLine = (i, k, pinName, category, output, extra = "") => {
    const id = pinId(i, k);
    const linked = links.has(id)
      ? `LinkedTo=(${links.get(id).join(",")},),`
      : "";
    return `   CustomProperties Pin (PinId=${id},PinName="${pinName}",${output ? 'Direction="EGPD_Output",' : ""}PinType.PinCategory="${category}",${extra}${linked})`;
  };
  const text = nodes
    .map((node, i) =>
      [
        `Begin Object Class=/Script/BlueprintGraph.K2Node_CallFunction Name="${nodeName(i)}"`,
        `   FunctionReference=(MemberName="Call${i % 37}")`,
        `   NodePosX=${node.x}`,
        `   NodePosY=${node.y}`,
        pinLine(i, 0, "execute", "exec", false),
        pinLine(i, 1, "then", "exec", true),
        pinLine(i, 2, "Value", "float", false, 'DefaultValue="1.5",'),
        pinLine(i, 3, "Result", "float", true),
        "End Object",
      ].join("\n"),
    )
    .join("\n");
  const plain = {
    nodes: nodes.map((node, i) => ({ ...node, id: nodeName(i) })),
    edges: edges.map(({ from, to }, i) => ({
      id: `e${i}`,
      from: nodeName(from),
      to: nodeName(to),
    })),
  };
  return { fn: { name, content: text }, plain };
}

// In the page: every node card of the count is drawn, visible and inside the canvas.
// Answers the page's clock at that frame.
function whenAllInView(page, n) {
  return page.evaluate(
    (n) =>
      new Promise((resolve) => {
        const done = () => {
          // The canvas may be between two functions, with no pane for a frame.
          const canvas = document.querySelector(".react-flow");
          if (!canvas) return false;
          const els = document.querySelectorAll(".react-flow__node");
          const pane = canvas.getBoundingClientRect();
          let inView = 0;
          for (const el of els) {
            if (el.style.visibility === "hidden") continue;
            const r = el.getBoundingClientRect();
            if (
              r.right > pane.left &&
              r.left < pane.right &&
              r.bottom > pane.top &&
              r.top < pane.bottom
            )
              inView++;
          }
          // At far zoom the cards are drawn together by one layer, with their count.
          const far = document.querySelector("[data-far-cards]");
          const farPath = far?.querySelector("path")?.getBoundingClientRect();
          if (
            farPath &&
            farPath.right > pane.left &&
            farPath.left < pane.right &&
            farPath.bottom > pane.top &&
            farPath.top < pane.bottom
          )
            inView += Number(far.getAttribute("data-far-cards"));
          return inView >= n;
        };
        const check = () => {
          if (done()) resolve(performance.now());
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
    n,
  );
}

const rowClick = (page, name) =>
  page.evaluate((name) => {
    window.__benchStart = performance.now();
    document.querySelector(`[role="treeitem"][aria-label="${name}"]`).click();
  }, name);

// Opens a function from its sidebar row in the real page: milliseconds to every card in view.
async function openInPage(page, name, n) {
  await page.locator('[role="treeitem"][aria-label="Idle"]').click();
  await page.waitForFunction(
    () =>
      document.querySelectorAll(".react-flow__node").length <= 1 &&
      !document.querySelector("[data-far-cards]"),
  );
  // Each round starts from the first view a user gets: no saved viewport or positions.
  await page.evaluate(() => {
    for (const key of Object.keys(localStorage))
      if (key.startsWith("wv_vp_") || key.startsWith("wv_pos_"))
        localStorage.removeItem(key);
  });
  const waiting = whenAllInView(page, n);
  progress(`open ${name}: idle shown`);
  await rowClick(page, name);
  const end = await waiting;
  progress(`open ${name}: all in view`);
  return end - (await page.evaluate(() => window.__benchStart));
}

async function openInBare(bare, functionId, n, plain) {
  await bare.evaluate(() => window.bareClear());
  await bare.waitForFunction(
    () => document.querySelectorAll(".react-flow__node").length === 0,
  );
  const waiting = whenAllInView(bare, n);
  await bare.evaluate(
    ([id, plain]) => {
      window.__benchStart = performance.now();
      window.bareOpen(id, plain ?? undefined);
    },
    [functionId, plain],
  );
  const end = await waiting;
  return end - (await bare.evaluate(() => window.__benchStart));
}

const progress = (text) => process.env.DEBUG && console.error(text);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => {
  const sorted = [...xs].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
};

function startFrames(page) {
  return page.evaluate(() => {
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
}

async function stopFrames(page) {
  const frames = await page.evaluate(() => {
    window.__framesOn = false;
    return window.__frames.slice(1);
  });
  return {
    p90: percentile(frames, 0.9),
    worst: Math.max(...frames),
    count: frames.length,
  };
}

async function paneCentre(page) {
  const box = await page.locator(".react-flow__pane").boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function panFrames(page) {
  const c = await paneCentre(page);
  await page.mouse.move(c.x, c.y);
  await startFrames(page);
  await page.mouse.down({ button: "right" });
  for (let i = 0; i < 120; i++)
    await page.mouse.move(
      c.x + 200 * Math.sin(i / 10),
      c.y + 120 * Math.cos(i / 10),
    );
  await page.mouse.up({ button: "right" });
  return stopFrames(page);
}

async function zoomFrames(page) {
  const c = await paneCentre(page);
  await page.mouse.move(c.x, c.y);
  await startFrames(page);
  for (let i = 0; i < 20; i++) {
    await page.mouse.wheel(0, i < 10 ? -120 : 120);
    await page.evaluate(
      () => new Promise((r) => requestAnimationFrame(() => r())),
    );
  }
  return stopFrames(page);
}

// Drags the card nearest the canvas's centre by its header and answers the frames meanwhile.
// The browser hands the page one pointer move per frame, so each frame is the cost of one move;
// waiting for a frame after each move would add a frame of its own (33 ms a move on an empty
// page). The cards' places come from the graph, turned into the page's pixels by the canvas's
// transform.
async function dragFrames(page, places) {
  const moves = 60;
  const box = await page.evaluate((places) => {
    const pane = document.querySelector(".react-flow").getBoundingClientRect();
    const view = document.querySelector(".react-flow__viewport");
    const m = new DOMMatrixReadOnly(getComputedStyle(view).transform);
    const cx = pane.left + pane.width / 2;
    const cy = pane.top + pane.height / 2;
    let best = null;
    for (const p of places) {
      const x = pane.left + m.e + (p.x + 40) * m.a;
      const y = pane.top + m.f + (p.y + 12) * m.a;
      const d = Math.hypot(x - cx, y - cy);
      if (!best || d < best.d) best = { d, x, y };
    }
    return best;
  }, places);
  await page.mouse.move(box.x, box.y);
  await page.mouse.down();
  await startFrames(page);
  for (let i = 1; i <= moves; i++)
    await page.mouse.move(box.x + i * 4, box.y + i * 2);
  const frames = await stopFrames(page);
  await page.mouse.up();
  // A press that missed the card would time nothing: the drag must have stored a place.
  await page.waitForFunction(() =>
    Object.keys(localStorage).some((key) => key.startsWith("wv_pos_")),
  );
  return frames;
}

async function heapBytes(cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("HeapProfiler.collectGarbage");
  return (await cdp.send("Runtime.getHeapUsage")).usedSize;
}

async function longestTaskWhileOpening(page, name, n) {
  await page.evaluate(() => {
    window.__tasks = [];
    window.__taskObserver = new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        window.__tasks.push(entry.duration);
    });
    window.__taskObserver.observe({ type: "longtask" });
  });
  const ms = await openInPage(page, name, n);
  await page.evaluate(() => new Promise((r) => setTimeout(r, 200)));
  const longest = await page.evaluate(() => {
    window.__taskObserver.disconnect();
    return Math.max(0, ...window.__tasks);
  });
  return { ms, longest };
}

const line = (label, figure, unit, limit, ratio) =>
  console.log(
    `${label.padEnd(44)} ${figure.toFixed(unit === "" ? 2 : 1).padStart(8)}${unit}  (limit ${limit}${unit}: ${ratio.toFixed(2)}× the limit)`,
  );

// The 90th-percentile and the longest frame of a pan or zoom, each beside its limit.
function frameLines(label, frames) {
  line(
    `${label}: p90 frame (${frames.count} frames)`,
    frames.p90,
    " ms",
    LIMITS.p90,
    LIMITS.p90 / frames.p90,
  );
  line(
    `${label}: longest frame`,
    frames.worst,
    " ms",
    LIMITS.worst,
    LIMITS.worst / frames.worst,
  );
}

const bareOut = await buildBarePage();
progress("bare page built");
const program = await startProgram();
const browser = await launchBrowser({ full: true });
try {
  const context = await browser.newContext({ viewport: VIEWPORT });
  await context.route("**/version.json", (route) => route.abort());
  const origin = new URL(program.url).origin;
  await context.route(`${origin}/__bare/**`, async (route) => {
    const path =
      new URL(route.request().url()).pathname.replace("/__bare/", "") ||
      "index.html";
    const body = await readFile(join(bareOut, path));
    await route.fulfill({
      body,
      contentType: TYPES[extname(path)] ?? "application/octet-stream",
    });
  });

  const page = await context.newPage();
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(program.url);
  await listening;

  const text2000 = textFunction("Text2000", 2000);
  const answer = await postToPlugin(program, "/blueprint", {
    project: "Bench",
    blueprint: "BP_Bench",
    functions: [
      storedFunction("Open200", 200),
      storedFunction("Open2000", 2000),
      storedFunction("Open6400", 6400),
      text2000.fn,
      { name: "Idle" },
    ],
  });
  if (answer.status !== 200)
    throw new Error(`post failed: ${answer.status} ${answer.body}`);
  const { blueprint_id } = JSON.parse(answer.body);
  const ids = Object.fromEntries(
    (
      await command(program, "list_functions", { blueprintId: blueprint_id })
    ).map((f) => [f.name, f.id]),
  );
  await page.locator('[role="treeitem"][aria-label="Idle"]').waitFor();

  const bare = await context.newPage();
  await bare.goto(
    `${origin}/__bare/index.html#token=${new URL(program.url).hash.split("=")[1]}`,
  );
  await bare.waitForFunction(() => typeof window.bareOpen === "function");

  const cases = [
    ["stored 2,000", "Open2000", 2000, null],
    ["editor text 2,000", "Text2000", 2000, text2000.plain],
  ];
  const ours = {};
  for (const [label, name, n, plain] of cases) {
    const mine = [];
    const reference = [];
    for (let r = 0; r < ROUNDS; r++) {
      await page.bringToFront();
      mine.push(await openInPage(page, name, n));
      progress(`${label}: page ${mine.at(-1)}`);
      await bare.bringToFront();
      reference.push(await openInBare(bare, ids[name], n, plain));
    }
    ours[name] = median(mine);
    const ratio = median(mine) / median(reference);
    console.log(
      `open ${label}: ${median(mine).toFixed(0)} ms, bare page ${median(reference).toFixed(0)} ms (median of ${ROUNDS})`,
    );
    line(
      `open ${label} ÷ bare page`,
      ratio,
      "",
      LIMITS.open,
      LIMITS.open / ratio,
    );
  }
  await bare.close();
  await page.bringToFront();

  const cdp = await context.newCDPSession(page);
  const opened = [];
  for (let r = 0; r < ROUNDS; r++)
    opened.push(await openInPage(page, "Open200", 200));
  const scaling = ours.Open2000 / median(opened);
  line(
    "open 2,000 ÷ open 200 (stored)",
    scaling,
    "",
    LIMITS.scaling,
    LIMITS.scaling / scaling,
  );

  await openInPage(page, "Idle", 1);
  const idleHeap = await heapBytes(cdp);
  await openInPage(page, "Open200", 200);
  const per200 = ((await heapBytes(cdp)) - idleHeap) / 200;
  await openInPage(page, "Open2000", 2000);
  const per2000 = ((await heapBytes(cdp)) - idleHeap) / 2000;
  console.log(
    `script heap per node: 200 nodes ${(per200 / 1024).toFixed(1)} KiB, 2,000 nodes ${(per2000 / 1024).toFixed(1)} KiB`,
  );
  line(
    "heap per node 2,000 ÷ 200",
    per2000 / per200,
    "",
    LIMITS.heap,
    LIMITS.heap / (per2000 / per200),
  );

  const pan = await panFrames(page);
  frameLines("pan 2,000 at fit", pan);
  await openInPage(page, "Open2000", 2000);
  const zoom = await zoomFrames(page);
  frameLines("wheel zoom 2,000 at fit", zoom);
  await openInPage(page, "Open2000", 2000);
  const drag = await dragFrames(page, chain(2000, "").nodes);
  line(
    `drag a node of 2,000 at fit: p90 frame per move (${drag.count} frames)`,
    drag.p90,
    " ms",
    LIMITS.drag,
    LIMITS.drag / drag.p90,
  );
  line(
    "drag a node of 2,000 at fit: longest frame",
    drag.worst,
    " ms",
    LIMITS.worst,
    LIMITS.worst / drag.worst,
  );

  const big = await longestTaskWhileOpening(page, "Open6400", 6400);
  console.log(`open stored 6,400: ${big.ms.toFixed(0)} ms`);
  line(
    "open 6,400: longest task",
    big.longest,
    " ms",
    LIMITS.task,
    LIMITS.task / Math.max(big.longest, 1),
  );
} finally {
  await browser.close();
  await program.stop();
}
