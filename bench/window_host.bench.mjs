// The same page in the program's own window (WebKitGTK, through the window host under a virtual
// display) and in Chromium (through the browser host), in one run, at 1440×900. Both hosts run
// the same in-page steps: clicks, pointer moves and wheel turns dispatched in the page, one per
// frame, timed by the page's clock up to the frame painted after them. Prints for each host,
// each figure beside its limit:
// - opening the 2,000-node function (row click to every card in view painted) and the 200-node
//   one right after it;
// - pan and wheel-zoom frames at fit zoom (90th percentile and longest), time per pointer move
//   while dragging a card;
// - find keystrokes in the 2,000-node function's BGL tab, the first and the later ones, each to
//   the frame that paints its marks in view: the query's first match lies near the text's end,
//   so the first keystroke brings the view there;
// - keystrokes in a card of 500,000 lines.
// Limits: in the window, each open within 1.5× Chromium's and 2,000 nodes under 1 s, frame p90
// ≤ 50 ms and none over 200 ms, a drag ≤ 40 ms a move; in both, the 200-node open after another
// ≤ 300 ms, every find keystroke ≤ 150 ms, a card keystroke ≤ 50 ms.
// Nothing here asserts a time.
//
// Run from the page folder after building the program and the driver (xvfb-run gives the window
// its display):
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/window_host.bench.mjs
import { loadavg } from "node:os";
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { command, postToPlugin } from "../ui/e2e/sidebarClient.mjs";
import { eventually } from "../ui/e2e/waits.mjs";
import { chainFunction } from "../ui/e2e/workspaceFixture.mjs";
import { DRIVER, installProbe, launchWindow } from "./window_launch.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
// The opens take seven rounds at least: the 200-node one lasts a few scheduling slices, so one
// round, or the median of three, told the load of the moment in either host, and their ratio
// swung from under 1 to near 4.
const OPEN_ROUNDS = Math.max(ROUNDS, 7);
const SIZE = { width: 1440, height: 900 };
const LIMITS = {
  openRatio: 1.5,
  open2000: 1000,
  openAfter: 300,
  p90: 50,
  worst: 200,
  drag: 40,
  find: 150,
  cardKey: 50,
};
const CARD_TEXT = "a\n".repeat(500_000);
// The 2,000-node function, with one call near its end named with letters no other line holds.
const FIND_QUERY = "Jump To";
const open2000 = () =>
  chainFunction("Open2000", 2000, {
    callName: (i) => (i === 1990 ? "Jump To Spawn" : `Call ${i % 37}`),
  });

const progress = (text) => process.env.DEBUG && console.error(text);

// The page's side of the benchmark, installed as window.__bench in either host.
function probe({ frame, painted, until }) {
  const row = (name) =>
    document.querySelector(`[role="treeitem"][aria-label="${name}"]`);

  // Every card of the named function (its cards' ids begin with its name) drawn and inside
  // the canvas, as cards or in the far layer; the function shown before, still drawn until the
  // new one's cards replace it, does not count.
  const allInView = (name, n) => {
    const canvas = document.querySelector(".react-flow");
    if (!canvas) return false;
    const pane = canvas.getBoundingClientRect();
    const inside = (r) =>
      r.right > pane.left &&
      r.left < pane.right &&
      r.bottom > pane.top &&
      r.top < pane.bottom;
    let seen = 0;
    for (const el of document.querySelectorAll(".react-flow__node"))
      if (
        el.dataset.id?.startsWith(`${name}-`) &&
        el.style.visibility !== "hidden" &&
        inside(el.getBoundingClientRect())
      )
        seen++;
    const far = document.querySelector("[data-far-cards]");
    const farPath = far?.querySelector("path");
    const farCount = Number(far?.getAttribute("data-far-cards"));
    if (farCount === n && farPath && inside(farPath.getBoundingClientRect()))
      seen += farCount;
    return seen >= n;
  };

  const open = async (name, n) => {
    const start = performance.now();
    row(name).click();
    await until(() => allInView(name, n));
    await painted();
    return performance.now() - start;
  };

  // The first view a user gets: no saved viewport or positions, nothing open.
  const idle = async () => {
    for (const key of Object.keys(localStorage))
      if (key.startsWith("wv_vp_") || key.startsWith("wv_pos_"))
        localStorage.removeItem(key);
    row("Idle").click();
    await until(
      () =>
        document.querySelectorAll(".react-flow__node").length <= 1 &&
        !document.querySelector("[data-far-cards]"),
    );
    await painted();
  };

  // A press, moves and release as a mouse gives them: pointer events, then mouse events unless
  // the pointer event was cancelled.
  const pointer = (type, x, y, button, buttons, extra = {}) => {
    const target = document.elementFromPoint(x, y) ?? document.body;
    const init = {
      bubbles: true,
      cancelable: true,
      composed: true,
      view: window,
      clientX: x,
      clientY: y,
      button,
      buttons,
      ...extra,
    };
    const kept = target.dispatchEvent(
      new PointerEvent(`pointer${type}`, {
        ...init,
        pointerId: 1,
        pointerType: "mouse",
        isPrimary: true,
      }),
    );
    if (kept) target.dispatchEvent(new MouseEvent(`mouse${type}`, init));
  };

  // Runs one step a frame and answers the frames' lengths.
  const frames = async (steps, step) => {
    const lengths = [];
    let last = performance.now();
    for (let i = 0; i < steps; i++) {
      step(i);
      await frame();
      const now = performance.now();
      lengths.push(now - last);
      last = now;
    }
    await painted();
    return lengths.slice(1);
  };

  const paneCentre = () => {
    const r = document
      .querySelector(".react-flow__pane")
      .getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  };

  const pan = async () => {
    const c = paneCentre();
    pointer("down", c.x, c.y, 2, 2);
    const lengths = await frames(120, (i) =>
      pointer(
        "move",
        c.x + 200 * Math.sin(i / 10),
        c.y + 120 * Math.cos(i / 10),
        -1,
        2,
      ),
    );
    pointer("up", c.x, c.y, 2, 0);
    return lengths;
  };

  const zoom = async () => {
    const c = paneCentre();
    const pane = document.querySelector(".react-flow__pane");
    return frames(20, (i) =>
      pane.dispatchEvent(
        new WheelEvent("wheel", {
          bubbles: true,
          cancelable: true,
          view: window,
          clientX: c.x,
          clientY: c.y,
          deltaY: i < 10 ? -120 : 120,
        }),
      ),
    );
  };

  // Drags the card nearest the canvas's centre by its header; its place comes from the graph,
  // turned into the page's pixels by the canvas's transform.
  const drag = async (places) => {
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
    pointer("down", best.x, best.y, 0, 1);
    const lengths = await frames(60, (i) =>
      pointer("move", best.x + (i + 1) * 4, best.y + (i + 1) * 2, -1, 1),
    );
    pointer("up", best.x + 240, best.y + 120, 0, 0);
    await until(() =>
      Object.keys(localStorage).some((key) => key.startsWith("wv_pos_")),
    );
    return lengths;
  };

  // One typed character in the focused field, to the frame painted after it, or after `shown`
  // holds.
  const type = async (field, text, shown = () => true) => {
    field.focus();
    const start = performance.now();
    document.execCommand("insertText", false, text);
    await until(shown);
    await painted();
    return performance.now() - start;
  };

  // A mark of the whole query, case aside, inside the text's box.
  const marked = (body, query) => {
    const box = body.getBoundingClientRect();
    return [...body.querySelectorAll("mark.wv-search")].some((m) => {
      const r = m.getBoundingClientRect();
      return (
        m.textContent.toLowerCase() === query &&
        r.top >= box.top &&
        r.bottom <= box.bottom
      );
    });
  };

  const find = async (name, n, keys) => {
    await open(name, n);
    [...document.querySelectorAll('[role="tab"]')]
      .find((t) => t.textContent === "BGL")
      .click();
    await until(() =>
      document.querySelector('[aria-label="BGL text"] div div'),
    );
    await painted();
    document.dispatchEvent(
      new KeyboardEvent("keydown", {
        bubbles: true,
        cancelable: true,
        ctrlKey: true,
        key: "f",
        code: "KeyF",
      }),
    );
    await until(() => document.querySelector('input[aria-label="Find"]'));
    const field = document.querySelector('input[aria-label="Find"]');
    const body = document.querySelector('[aria-label="BGL text"]');
    const times = [];
    for (const key of keys)
      times.push(
        await type(field, key, () => marked(body, field.value.toLowerCase())),
      );
    [...document.querySelectorAll('[role="tab"]')]
      .find((t) => t.textContent === "Canvas")
      .click();
    return times;
  };

  const card = async (title, keys) => {
    document.querySelector('[title="Cards (Ctrl+2)"]').click();
    await until(() => document.querySelector(`article[aria-label="${title}"]`));
    document.querySelector(`article[aria-label="${title}"]`).click();
    await until(() =>
      document.querySelector('[aria-label="Card description"]'),
    );
    await painted();
    const field = document.querySelector('[aria-label="Card description"]');
    const times = [];
    for (let i = 0; i < keys; i++) times.push(await type(field, "x"));
    return times;
  };

  const project = async (name) => {
    await until(() =>
      [...document.querySelectorAll("button")].find(
        (b) => b.textContent.trim() === name,
      ),
    );
    [...document.querySelectorAll("button")]
      .find((b) => b.textContent.trim() === name)
      .click();
    await until(() => row("Idle"));
  };

  return { idle, open, pan, zoom, drag, find, card, project };
}

// A host answers the body of an async function run in its page.
async function chromiumHost() {
  const program = await startProgram();
  const browser = await launchBrowser({ full: true });
  const context = await browser.newContext({ viewport: SIZE });
  await context.route("**/version.json", (route) => route.abort());
  const page = await context.newPage();
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(program.url);
  await listening;
  return {
    name: "Chromium",
    program,
    run: (body) => page.evaluate(`(async () => { ${body} })()`),
    command: (name, args) => command(program, name, args),
    async stop() {
      await browser.close();
      await program.stop();
    },
  };
}

async function windowHost() {
  const host = await launchWindow(DRIVER, SIZE, "wirevane-window-bench-");
  return {
    ...host,
    name: "WebKitGTK",
    command: (name, args) =>
      host.run(
        `return JSON.parse(await window.__wirevane.invoke(${JSON.stringify(name)}, ${JSON.stringify(JSON.stringify(args))}));`,
      ),
  };
}

const bench = (host, call) => host.run(`return window.__bench.${call};`);

async function seed(host) {
  await eventually(() => host.program.log().includes("HTTP server listening"), {
    what: "the plug-in server listening",
    limitMs: 60000,
  });
  const answer = await postToPlugin(host.program, "/blueprint", {
    project: "Bench",
    blueprint: "BP_Bench",
    functions: [chainFunction("Open200", 200), open2000(), { name: "Idle" }],
  });
  if (answer.status !== 200)
    throw new Error(`post failed: ${answer.status} ${answer.body}`);
  const projects = await host.command("list_projects", {});
  const project = projects.find((p) => p.name === "Bench");
  await host.command("create_card", {
    input: {
      project_id: project.id,
      kind: "note",
      title: "Long",
      body: CARD_TEXT,
    },
  });
  await installProbe(host, probe);
  await bench(host, "project('Bench')");
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => {
  const sorted = [...xs].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
};

// The opens, round by round in one host then the other: the load of the moment weighs on both
// hosts' figures alike, where all of one host's rounds before the other's compared two loads.
async function measureOpens(hosts) {
  const figures = new Map(
    hosts.map((host) => [host, { open2000: [], openAfter: [] }]),
  );
  for (let r = 0; r < OPEN_ROUNDS; r++)
    for (const host of hosts) {
      const f = figures.get(host);
      await bench(host, "idle()");
      f.open2000.push(await bench(host, "open('Open2000', 2000)"));
      f.openAfter.push(await bench(host, "open('Open200', 200)"));
      progress(
        `${host.name} round ${r}: ${f.open2000.at(-1)} ${f.openAfter.at(-1)}`,
      );
    }
  return figures;
}

async function measure(host, opens) {
  const figures = { ...opens, findFirst: [], findLater: [] };
  await bench(host, "idle()");
  await bench(host, "open('Open2000', 2000)");
  figures.pan = await bench(host, "pan()");
  await bench(host, "idle()");
  await bench(host, "open('Open2000', 2000)");
  figures.zoom = await bench(host, "zoom()");
  await bench(host, "idle()");
  await bench(host, "open('Open2000', 2000)");
  const places = open2000().nodes.map(({ x, y }) => ({
    x,
    y,
  }));
  figures.drag = await bench(host, `drag(${JSON.stringify(places)})`);
  for (let r = 0; r < ROUNDS; r++) {
    await bench(host, "idle()");
    const [first, ...later] = await bench(
      host,
      `find('Open2000', 2000, ${JSON.stringify([...FIND_QUERY])})`,
    );
    figures.findFirst.push(first);
    figures.findLater.push(...later);
  }
  figures.cardKey = await bench(host, "card('Long', 9)");
  return figures;
}

const row = (label, figure, limit) =>
  console.log(
    `  ${label.padEnd(46)} ${figure.toFixed(0).padStart(6)} ms   limit ${String(limit).padStart(5)} ms   limit ÷ ours ${(limit / figure).toFixed(2)}`,
  );

function report(name, f, chromium) {
  console.log(`${name}:`);
  const open2000 = median(f.open2000);
  row(`open 2,000 nodes (median of ${OPEN_ROUNDS})`, open2000, LIMITS.open2000);
  row(
    `open 200 nodes after 2,000 (median of ${OPEN_ROUNDS})`,
    median(f.openAfter),
    LIMITS.openAfter,
  );
  if (chromium) {
    const ratio = open2000 / median(chromium.open2000);
    console.log(
      `  ${"open 2,000 ÷ Chromium's".padEnd(46)} ${ratio.toFixed(2).padStart(6)}×    limit ${LIMITS.openRatio}×        limit ÷ ours ${(LIMITS.openRatio / ratio).toFixed(2)}`,
    );
    const after = median(f.openAfter) / median(chromium.openAfter);
    console.log(
      `  ${"open 200 after 2,000 ÷ Chromium's".padEnd(46)} ${after.toFixed(2).padStart(6)}×    limit ${LIMITS.openRatio}×        limit ÷ ours ${(LIMITS.openRatio / after).toFixed(2)}`,
    );
  }
  row(
    "open 200 nodes after 2,000 (worst)",
    Math.max(...f.openAfter),
    LIMITS.openAfter,
  );
  row(
    `pan at fit: p90 frame (${f.pan.length} frames)`,
    percentile(f.pan, 0.9),
    LIMITS.p90,
  );
  row("pan at fit: longest frame", Math.max(...f.pan), LIMITS.worst);
  row(
    `wheel zoom at fit: p90 frame (${f.zoom.length} frames)`,
    percentile(f.zoom, 0.9),
    LIMITS.p90,
  );
  row("wheel zoom at fit: longest frame", Math.max(...f.zoom), LIMITS.worst);
  row(
    `drag a card: p90 time per move (${f.drag.length} moves)`,
    percentile(f.drag, 0.9),
    LIMITS.drag,
  );
  row("drag a card: longest move", Math.max(...f.drag), LIMITS.worst);
  row(
    "find in BGL: first keystroke to marks (worst)",
    Math.max(...f.findFirst),
    LIMITS.find,
  );
  row(
    "find in BGL: later keystrokes to marks (worst)",
    Math.max(...f.findLater),
    LIMITS.find,
  );
  row(
    "card of 500,000 lines: keystroke (median)",
    median(f.cardKey),
    LIMITS.cardKey,
  );
  row(
    "card of 500,000 lines: keystroke (worst)",
    Math.max(...f.cardKey),
    LIMITS.cardKey,
  );
}

const load = () =>
  loadavg()
    .map((l) => l.toFixed(1))
    .join(", ");
console.log(`load average at start: ${load()}`);
const results = {};
const hosts = [];
try {
  for (const start of [chromiumHost, windowHost]) hosts.push(await start());
  for (const host of hosts) await seed(host);
  const opens = await measureOpens(hosts);
  for (const host of hosts)
    results[host.name] = await measure(host, opens.get(host));
} finally {
  for (const host of hosts) await host.stop();
}
report("Chromium", results.Chromium, null);
report("WebKitGTK (the program's window)", results.WebKitGTK, results.Chromium);
console.log(`load average at end: ${load()}`);
