// The canvas on graphs that are wide, drawn from editor text, or large: the first view, cut
// texts, refused wires, and a canvas that draws only what is near the view.
import { test } from "node:test";
import assert from "node:assert/strict";
import { programPerFile, reusedPage } from "./program.mjs";
import { command, postToPlugin } from "./sidebarClient.mjs";
import { eventually, toastWhile } from "./waits.mjs";
import { dragWire } from "./workspaceFixture.mjs";
import { cutTexts } from "./readingProbes.mjs";

const session = programPerFile();

// 700 cards and their wires posted, stored, loaded and drawn in the far view: a second or two on
// a quiet machine; the limit leaves a busy one room.
const LARGE_GRAPH_LIMIT_MS = 30_000;

async function openPage() {
  const page = await reusedPage(session, { width: 1280, height: 800 });
  await page.route("**/version.json", (route) => route.abort());
  page.errors = [];
  page.consoleErrors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  page.on("console", (m) => {
    if (m.type() === "error") page.consoleErrors.push(m.text());
  });
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(session.program.url);
  await listening;
  return page;
}

const cards = (page) => page.locator("[data-node-card]");
const wires = (page) => page.locator(".react-flow__edge");

/** Posts one function in a Blueprint of its own and opens it; answers its id. */
async function postAndOpen(page, blueprint, fn) {
  const answer = await postToPlugin(session.program, "/blueprint", {
    project: `Canvas ${blueprint}`,
    blueprint,
    functions: [fn],
  });
  assert.equal(answer.status, 200);
  const { blueprint_id } = JSON.parse(answer.body);
  const [stored] = await command(session.program, "list_functions", {
    blueprintId: blueprint_id,
  });
  await page
    .getByRole("tree", { name: "Blueprints" })
    .getByRole("treeitem", { name: fn.name, exact: true })
    .click();
  return stored.id;
}

const graphOf = (functionId) =>
  command(session.program, "get_function_graph", { functionId });

const pin = (id, name, direction, pin_type) => ({
  id,
  name,
  direction,
  pin_type,
});

const LONG_NAME = "Compute".repeat(300);
const LONG_LABEL = "Distance To The Farthest Spawn Point Of The Level";

test("a graph of wide cards opens fitted: every card in view, long texts cut with the full text on hover", async () => {
  const page = await openPage();
  await postAndOpen(page, "BP_Wide", {
    name: "Wide",
    nodes: [
      {
        id: "wide-entry",
        node_type: "FEntry",
        name: "Wide",
        x: 0,
        y: 0,
        pins: [pin("wide-then", "then", "output", "exec")],
      },
      {
        id: "wide-long",
        node_type: "F",
        name: LONG_NAME,
        x: 300,
        y: 0,
        pins: [pin("wide-long-exec", "execute", "input", "exec")],
      },
      {
        id: "wide-pins",
        node_type: "F",
        name: "Spawn",
        x: 700,
        y: 0,
        pins: [
          pin("wide-pins-in", LONG_LABEL, "input", "float"),
          pin("wide-pins-out", LONG_LABEL, "output", "float"),
        ],
      },
    ],
    edges: [],
  });
  await eventually(async () => (await cards(page).count()) === 3);
  // The first view, before any fit button: every card comes to lie wholly inside the canvas.
  const outside = () =>
    cards(page).evaluateAll((els) => {
      const pane = document
        .querySelector(".react-flow")
        .getBoundingClientRect();
      return els
        .map((el) => el.getBoundingClientRect())
        .filter(
          (box) =>
            box.left < pane.left ||
            box.right > pane.right ||
            box.top < pane.top ||
            box.bottom > pane.bottom,
        ).length;
    });
  await eventually(async () => (await outside()) === 0, {
    what: "every card inside the first view",
  });

  const title = page.getByTitle(LONG_NAME, { exact: true });
  assert.ok(
    await title.evaluate((el) => el.scrollWidth > el.clientWidth),
    "the long name is cut",
  );
  assert.equal(
    await title.evaluate((el) => getComputedStyle(el).textOverflow),
    "ellipsis",
  );
  // Both pin rows are cut to their column and keep the label as tooltip; no row runs past
  // its card.
  assert.equal(await page.getByTitle(LONG_LABEL, { exact: true }).count(), 2);
  const spawn = page.locator('.react-flow__node[data-id="wide-pins"]');
  const spawnBox = await spawn.boundingBox();
  for (const row of await spawn
    .getByTitle(LONG_LABEL)
    .evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON())))
    assert.ok(row.right <= spawnBox.x + spawnBox.width + 0.5);
  assert.deepEqual(page.errors, []);
});

// Cards of the kinds whose short labels and defaults were drawn cut by a fraction of a pixel, close
// enough together to be all in view at 200 %.
const labelCards = {
  name: "Damage",
  nodes: [
    {
      id: "lab-entry",
      node_type: "FEntry",
      name: "Damage",
      x: 0,
      y: 0,
      pins: [
        pin("lab-entry-then", "then", "output", "exec"),
        pin("lab-entry-amount", "Amount", "output", "float"),
      ],
    },
    {
      id: "lab-health",
      node_type: "G",
      name: "Health",
      x: 0,
      y: 100,
      pins: [pin("lab-health-out", "Health", "output", "float")],
    },
    {
      id: "lab-greater",
      node_type: "F",
      name: "Greater (float)",
      x: 0,
      y: 180,
      pins: [
        { ...pin("lab-greater-a", "A", "input", "float"), default_value: "0" },
        pin("lab-greater-b", "B", "input", "float"),
        pin("lab-greater-out", "ReturnValue", "output", "bool"),
      ],
    },
    {
      id: "lab-branch",
      node_type: "Br",
      name: "Branch",
      x: 230,
      y: 0,
      pins: [
        pin("lab-branch-exec", "execute", "input", "exec"),
        pin("lab-branch-cond", "Condition", "input", "bool"),
        pin("lab-branch-true", "True", "output", "exec"),
        pin("lab-branch-false", "False", "output", "exec"),
      ],
    },
    {
      id: "lab-return",
      node_type: "FResult",
      name: "Return Node",
      x: 230,
      y: 100,
      pins: [
        pin("lab-return-exec", "execute", "input", "exec"),
        { ...pin("lab-return-out", "Out", "input", "int"), default_value: "0" },
        pin("lab-return-ok", "OutHealthy", "input", "bool"),
      ],
    },
  ],
  edges: [],
};

const zoomOf = (page) =>
  page
    .locator(".react-flow__viewport")
    .evaluate((el) => new DOMMatrixReadOnly(getComputedStyle(el).transform).a);

// Reopens the canvas at the view a user left it in, as the function restores it on opening.
const reopenAt = async (page, id, view) => {
  await page.evaluate(
    ([key, view]) => localStorage.setItem(key, JSON.stringify(view)),
    [`wv_vp_${id}`, view],
  );
  await page.getByRole("tab", { name: "BGL" }).click();
  await page.getByRole("tab", { name: "Canvas" }).click();
  await eventually(async () => (await zoomOf(page)) === view.zoom);
};

test("short pin labels and defaults are drawn whole at the first fit, at 100 % and at 200 %", async () => {
  const page = await openPage();
  const id = await postAndOpen(page, "BP_Labels", labelCards);
  for (const zoom of [null, 1, 2]) {
    if (zoom !== null) {
      await reopenAt(page, id, { x: 20, y: 20, zoom });
    }
    await eventually(async () => (await cards(page).count()) === 5);
    await page.evaluate(() => document.fonts.ready);
    const where = zoom === null ? "at the first fit" : `at ${zoom * 100} %`;
    assert.deepEqual(await cutTexts(page), [], `texts cut ${where}`);
    assert.equal(
      await page.locator("[data-node-card] [title]").count(),
      0,
      `no tooltip of a cut text ${where}`,
    );
  }
  assert.deepEqual(page.errors, []);
});

// Defaults that read wrong when the last slanted glyph loses its right part: "2.00" as "2.0G",
// "None" as "Non", a long text cut to 28 characters and "…".
const SLANTED_DEFAULTS = [
  ["In String", "string", "Hello"],
  ["Duration", "float", "2.000000"],
  ["Start", "vector", "0, 0, 0"],
  ["Actor", "object", "None"],
  ["Tag", "name", "WWW"],
  ["Key", "name", "W".repeat(40)],
];

test("slanted pin defaults are drawn whole at 50 %, 100 % and 150 %", async () => {
  const page = await openPage();
  const id = await postAndOpen(page, "BP_Slanted", {
    name: "Slanted",
    nodes: [
      {
        id: "slant-print",
        node_type: "F",
        name: "Print String",
        x: 0,
        y: 0,
        pins: [
          pin("slant-exec", "execute", "input", "exec"),
          ...SLANTED_DEFAULTS.map(([name, type, value], i) => ({
            ...pin(`slant-${i}`, name, "input", type),
            default_value: value,
          })),
        ],
      },
    ],
    edges: [],
  });
  const values = page.locator("[data-node-card] span.italic");
  for (const zoom of [0.5, 1, 1.5]) {
    await reopenAt(page, id, { x: 20, y: 20, zoom });
    await eventually(
      async () => (await values.count()) === SLANTED_DEFAULTS.length,
    );
    await page.evaluate(() => document.fonts.ready);
    for (let i = 0; i < SLANTED_DEFAULTS.length; i++) {
      const value = values.nth(i);
      // The default's box and a margin around it, as drawn and with nothing cut by the box.
      const box = await value.boundingBox();
      const margin = 8 * zoom;
      const clip = {
        x: box.x - margin,
        y: box.y - margin,
        width: box.width + 2 * margin,
        height: box.height + 2 * margin,
      };
      const drawn = await page.screenshot({ clip });
      await value.evaluate((el) => (el.style.overflow = "visible"));
      const whole = await page.screenshot({ clip });
      await value.evaluate((el) => (el.style.overflow = ""));
      assert.ok(
        drawn.equals(whole),
        `"${await value.textContent()}" cut at ${zoom * 100} %`,
      );
    }
  }
  assert.deepEqual(await values.allTextContents(), [
    "Hello",
    "2.00",
    "0, 0, 0",
    "None",
    "WWW",
    `${"W".repeat(28)}…`,
  ]);
  assert.deepEqual(page.errors, []);
});

test("fit view fits the whole graph from close up and from the far view", async () => {
  const page = await openPage();
  const fn = chainFunction("Spread", 120, "spread");
  const id = await postAndOpen(page, "BP_Spread", fn);
  await page.locator('[data-far-cards="120"]').waitFor();
  const fitted = await zoomOf(page);
  assert.ok(fitted < 0.4, `the first fit is far: ${fitted}`);
  const controls = page.locator(".react-flow__controls");
  const zoomIn = controls.locator(".react-flow__controls-zoomin");
  const fit = controls.locator(".react-flow__controls-fitview");
  const starts = [
    ["close up", () => reopenAt(page, id, { x: 0, y: 0, zoom: 1 })],
    [
      "the far view, zoomed out past the fit",
      async () => {
        await controls.locator(".react-flow__controls-zoomout").click();
        await eventually(async () => (await zoomOf(page)) < fitted * 0.95);
      },
    ],
  ];
  for (const [from, reach] of starts) {
    await reach();
    const before = await zoomOf(page);
    await fit.click();
    const after = await eventually(async () => {
      const zoom = await zoomOf(page);
      return zoom !== before && zoom;
    });
    assert.ok(
      Math.abs(after - fitted) < fitted * 0.01,
      `fit from ${from}: zoom ${after}, the graph fits at ${fitted}`,
    );
    assert.equal(
      await zoomIn.isDisabled(),
      false,
      `zoom in after fit from ${from}`,
    );
    await page.locator('[data-far-cards="120"]').waitFor();
  }
  assert.deepEqual(page.errors, []);
});

// Two nodes of editor text with no wire between them.
const UNWIRED_TEXT = [
  'Begin Object Class=/Script/BlueprintGraph.K2Node_FunctionEntry Name="K2Node_FunctionEntry_0"',
  "   NodePosX=0",
  "   NodePosY=0",
  '   CustomProperties Pin (PinId=AA01,PinName="then",Direction="EGPD_Output",PinType.PinCategory="exec",)',
  "End Object",
  'Begin Object Class=/Script/BlueprintGraph.K2Node_CallFunction Name="K2Node_CallFunction_0"',
  '   FunctionReference=(MemberName="PrintString")',
  "   NodePosX=400",
  "   NodePosY=0",
  '   CustomProperties Pin (PinId=BB01,PinName="execute",PinType.PinCategory="exec",)',
  "End Object",
].join("\n");

test("a wire on a graph drawn from editor text is refused where the user looks and stores nothing", async () => {
  const page = await openPage();
  const id = await postAndOpen(page, "BP_Text", {
    name: "FromText",
    content: UNWIRED_TEXT,
  });
  await eventually(async () => (await cards(page).count()) === 2);
  await toastWhile(page, "drawn from editor text", () =>
    dragWire(page, "AA01", "BB01"),
  );
  assert.equal(await wires(page).count(), 0);
  assert.deepEqual((await graphOf(id)).edges, []);
  assert.ok(page.consoleErrors.some((t) => t.includes("createEdge failed")));
  assert.deepEqual(page.errors, []);
});

// A chain of n calls named N0, N1, …, 40 to a row, ids from the prefix; exec wires all along, a data wire into every
// even one.
function chainFunction(name, n, prefix = "big") {
  const nodes = [];
  const edges = [];
  for (let i = 0; i < n; i++) {
    const id = `${prefix}-${i}`;
    nodes.push({
      id,
      node_type: i === 0 ? "FEntry" : "F",
      name: `N${i}`,
      x: (i % 40) * 320,
      y: Math.floor(i / 40) * 180,
      pins: [
        pin(`${id}-in`, "execute", "input", "exec"),
        pin(`${id}-out`, "then", "output", "exec"),
        pin(`${id}-v`, "Value", "input", "float"),
        pin(`${id}-r`, "Result", "output", "float"),
      ],
    });
    if (i === 0) continue;
    const prev = `${prefix}-${i - 1}`;
    edges.push({
      from_node: prev,
      from_pin: `${prev}-out`,
      to_node: id,
      to_pin: `${id}-in`,
    });
    if (i % 2 === 0)
      edges.push({
        from_node: prev,
        from_pin: `${prev}-r`,
        to_node: id,
        to_pin: `${id}-v`,
      });
  }
  return { name, nodes, edges };
}

test("a large graph shows every card and wire; zoomed in it draws only what is near the view, and wires and drags still work", async () => {
  const page = await openPage();
  const fn = chainFunction("Big", 700);
  const id = await postAndOpen(page, "BP_Big", fn);
  // At fit zoom the far view draws every card and wire together, one curve each.
  await page
    .locator('[data-far-cards="700"]')
    .waitFor({ timeout: LARGE_GRAPH_LIMIT_MS });
  const farCurves = () =>
    page
      .locator("[data-far-wires] path")
      .evaluateAll((paths) =>
        paths.reduce(
          (n, p) => n + p.getAttribute("d").split("M").length - 1,
          0,
        ),
      );
  await eventually(async () => (await farCurves()) === fn.edges.length);

  // A far card is grabbed where it is drawn: a drag moves it, a right click opens its menu.
  const atFar = (x, y) =>
    page.evaluate(
      ([x, y]) => {
        const pane = document
          .querySelector(".react-flow")
          .getBoundingClientRect();
        const view = document.querySelector(".react-flow__viewport");
        const m = new DOMMatrixReadOnly(getComputedStyle(view).transform);
        return { x: pane.left + m.e + x * m.a, y: pane.top + m.f + y * m.a };
      },
      [x, y],
    );
  const far = await atFar(5 * 320 + 60, 12);
  await page.mouse.move(far.x, far.y);
  await page.mouse.down();
  await page.mouse.move(far.x, far.y + 30, { steps: 4 });
  await page.mouse.up();
  const farSaved = await eventually(() =>
    page.evaluate((key) => localStorage.getItem(key), `wv_pos_${id}`),
  );
  const farMoved = JSON.parse(farSaved).positions["big-5"];
  assert.equal(farMoved.x, 5 * 320);
  assert.ok(farMoved.y > 100, "the far card moved down");
  const neighbour = await atFar(6 * 320 + 60, 12);
  await page.mouse.click(neighbour.x, neighbour.y, { button: "right" });
  const menu = page.getByRole("dialog", { name: "Node menu" });
  await menu.getByText("N6", { exact: true }).waitFor();
  await menu.getByRole("button", { name: "Close menu" }).click();

  // Jump to N2 through the node search: the view zooms in and far cards leave the page.
  await page.locator(".react-flow__pane").click({ button: "left" });
  await page.keyboard.press("Control+f");
  await page
    .getByPlaceholder("Search nodes by name, type, or BGL ID…")
    .fill("N2_1");
  await page.keyboard.press("Enter");
  await page.locator('.react-flow__handle[data-handleid="big-2-r"]').waitFor();
  await eventually(async () => (await cards(page).count()) < 100);
  await eventually(async () => (await wires(page).count()) > 0);

  const before = (await graphOf(id)).edges.length;
  await dragWire(page, "big-2-r", "big-3-v");
  await eventually(async () => (await graphOf(id)).edges.length === before + 1);
  await page
    .locator(".react-flow__edge[data-id] path")
    .first()
    .waitFor({ state: "attached" });

  const card = page.locator('.react-flow__node[data-id="big-3"]');
  const box = await card.boundingBox();
  await page.mouse.move(box.x + 40, box.y + 10);
  await page.mouse.down();
  await page.mouse.move(box.x + 40, box.y + 210, { steps: 8 });
  await page.mouse.up();
  const saved = await eventually(async () => {
    const stored = JSON.parse(
      await page.evaluate((key) => localStorage.getItem(key), `wv_pos_${id}`),
    );
    // Only moved cards are written, so the card is absent until its own save lands.
    return stored?.positions["big-3"]?.y > 100 && stored;
  });
  assert.equal(saved.nodeCount, 700);
  assert.equal(saved.positions["big-3"].x, 960);
  assert.deepEqual(page.errors, []);
});

test("two pages moving different cards of one function keep both moves", async () => {
  const context = await session.browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  await context.route("**/version.json", (route) => route.abort());
  const pages = [];
  for (let i = 0; i < 2; i++) {
    const page = await context.newPage();
    // The first tab holds the browser's one event stream; the second hears it through that tab
    // from its first call on.
    const listening = page.waitForResponse((r) =>
      r.url().includes(i === 0 ? "/events" : "/ipc/"),
    );
    await page.goto(session.program.url);
    await listening;
    pages.push(page);
  }
  const nodes = Array.from({ length: 20 }, (_, i) => ({
    id: `m${i}`,
    node_type: "F",
    name: `Move ${i}`,
    x: (i % 5) * 260,
    y: Math.floor(i / 5) * 160,
    pins: [],
  }));
  const id = await postAndOpen(pages[0], "BP_TwoPages", {
    name: "TwoPages",
    nodes,
  });
  await pages[1]
    .getByRole("tree", { name: "Blueprints" })
    .getByRole("treeitem", { name: "TwoPages", exact: true })
    .click();
  const stored = async () =>
    JSON.parse(
      (await pages[0].evaluate(
        (key) => localStorage.getItem(key),
        `wv_pos_${id}`,
      )) ?? "null",
    );
  // Each page drags its card down; the second page has not seen the first one's move.
  for (const [page, node] of [
    [pages[0], "m5"],
    [pages[1], "m18"],
  ]) {
    const card = page.locator(`.react-flow__node[data-id="${node}"]`);
    const box = await card.boundingBox();
    await page.mouse.move(box.x + 30, box.y + 8);
    await page.mouse.down();
    await page.mouse.move(box.x + 30, box.y + 100, { steps: 6 });
    await page.mouse.up();
    await eventually(
      async () =>
        (await stored())?.positions[node]?.y > nodes[Number(node.slice(1))].y,
    );
  }
  const saved = await stored();
  assert.equal(saved.nodeCount, 20);
  assert.ok(saved.positions.m5.y > 160, "the first page's move stays");
  assert.ok(saved.positions.m18.y > 480, "the second page's move is kept");
  await context.close();
});
