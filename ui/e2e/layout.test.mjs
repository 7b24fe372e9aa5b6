// The page fits its window: at the supported sizes, with and without the chat, the workspace's
// header, tab row and status bar keep every element inside their boxes and the window; overlays
// cover the canvas toolbar; the find box leaves the view's header in sight; card tiles keep their
// width; names with direction marks do not reorder the text after them.
// A screenshot per section and size goes to test-results/layout/ for review (not compared).
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { programPerFile, reusedPage } from "./program.mjs";
import { command, postToPlugin } from "./sidebarClient.mjs";
import { animationsDone, settled, watchCalls } from "./waits.mjs";
import { moveFunction, otherFunction, pin } from "./workspaceFixture.mjs";

const session = programPerFile();

const SHOTS = fileURLToPath(
  new URL("../test-results/layout/", import.meta.url),
);
mkdirSync(SHOTS, { recursive: true });

const SIZES = [
  [1024, 640],
  [1280, 800],
  [1440, 900],
];
const LONG_BP = "BP_PlayerCharacter_WithAnExtraordinarilyLongNameForLayout";
const LONG_FN = "UpdateMovementSpeedAndStaminaWhileSprintingUphill_Long";
const LONG_COLUMN = "MaximumCarryWeightBeforeTheCharacterSlowsDownToAWalk";
// U+202E would reverse the rest of its line if it were not isolated.
const OVERRIDE_BP = "BP_Gate\u202E";
// Node names in the text tabs: an override, and right-to-left letters that would pull the
// coordinates after them to their side.
const DIRECTED_NAMES = [
  ["Evil\u202Etxt.exe", 1280],
  ["سرعة اللاعب", 640],
  ["מהירות", 320],
];

// An entry and a call of each name, in a chain, so that the pseudocode shows them too.
function directedFunction() {
  const entry = {
    id: "dir-entry",
    node_type: "FEntry",
    name: "Directed",
    x: 0,
    y: 0,
    pins: [pin("dir-entry-then", "then", "output", "exec")],
  };
  const calls = DIRECTED_NAMES.map(([name, x], i) => ({
    id: `dir-${i}`,
    node_type: "F",
    name,
    x,
    y: 0,
    pins: [
      pin(`dir-${i}-exec`, "execute", "input", "exec"),
      pin(`dir-${i}-then`, "then", "output", "exec"),
      pin(`dir-${i}-v`, "Value", "input", "int", { default_value: "3" }),
    ],
  }));
  const edges = calls.map((call, i) => ({
    from_node: i === 0 ? entry.id : calls[i - 1].id,
    from_pin: i === 0 ? "dir-entry-then" : `dir-${i - 1}-then`,
    to_node: call.id,
    to_pin: `dir-${i}-exec`,
  }));
  return { name: "Directed", nodes: [entry, ...calls], edges };
}

async function post(body) {
  const answer = await postToPlugin(session.program, "/blueprint", body);
  assert.equal(answer.status, 200, answer.body);
}

let seeded = null;
function seed() {
  seeded ??= (async () => {
    await post({
      project: "Layout",
      blueprint: LONG_BP,
      functions: [{ ...moveFunction("lay-"), name: LONG_FN }],
    });
    await post({
      project: "Layout",
      blueprint: OVERRIDE_BP,
      functions: [{ ...otherFunction("rtl-"), name: "RTL" }],
    });
    await post({
      project: "Layout",
      blueprint: "BP_Directed",
      functions: [directedFunction()],
    });
    await post({
      project: "Layout",
      blueprint: "DT_Wide",
      asset_type: "DataTable",
      functions: [],
      columns: [{ name: LONG_COLUMN, type: "float" }],
      rows: [{ name: "Pack", fields: { [LONG_COLUMN]: "80" } }],
    });
    await post({
      project: "Layout",
      blueprint: "WBP_Menu",
      functions: [],
      widget_tree: [
        {
          type: "CanvasPanel",
          name: "Root",
          children: ["Title", "Play", "Quit"].map((name) => ({
            type: "TextBlock",
            name,
            is_variable: false,
          })),
        },
      ],
    });
    const projects = await command(session.program, "list_projects");
    const project = projects.find((p) => p.name === "Layout");
    for (const title of ["Door jams", "Dash", "Day cycle"])
      await command(session.program, "create_card", {
        input: { project_id: project.id, kind: "bug", title },
      });
  })();
  return seeded;
}

/** A page of the given size with the seeded project open. */
async function openProject(width, height) {
  await seed();
  const page = await reusedPage(session, { width, height });
  await page.route("**/version.json", (route) => route.abort());
  await watchCalls(page);
  await page.goto(session.program.url);
  await page.getByRole("button", { name: "Layout", exact: true }).click();
  await treeRow(page, LONG_FN).waitFor();
  return page;
}

const treeRow = (page, name) =>
  page
    .getByRole("complementary", { name: "Sidebar" })
    .getByRole("treeitem", { name, exact: true });
const workspace = (page) => page.getByRole("region", { name: "Blueprints" });

/**
 * The elements under each box that stick out of it or out of the window, measured by their
 * boxes; a text that wraps grows taller than its row and sticks out too.
 */
function overflows(page, selectors) {
  return page.evaluate((selectors) => {
    const seen = [];
    const out = (inner, outer) =>
      inner.left < outer.left - 0.5 ||
      inner.right > outer.right + 0.5 ||
      inner.top < outer.top - 0.5 ||
      inner.bottom > outer.bottom + 0.5;
    const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
    for (const selector of selectors) {
      const box = document.querySelector(selector);
      if (!box) {
        seen.push(`${selector}: missing`);
        continue;
      }
      const outer = box.getBoundingClientRect();
      if (out(outer, view)) seen.push(`${selector}: leaves the window`);
      for (const el of box.querySelectorAll("*")) {
        const inner = el.getBoundingClientRect();
        if (inner.width === 0 && inner.height === 0) continue;
        if (out(inner, outer))
          seen.push(`${selector}: <${el.tagName}> "${el.textContent}"`);
      }
    }
    return seen;
  }, selectors);
}

const BARS = [
  'section[aria-label="Blueprints"] > header',
  '[role="tablist"][aria-label="Function tabs"]',
  'section[aria-label="Blueprints"] > footer',
];

/** A screenshot once the page has its answers and has finished moving. */
async function shoot(page, name) {
  await settled(page);
  await animationsDone(page);
  const { width, height } = page.viewportSize();
  await page.screenshot({ path: `${SHOTS}${name}-${width}x${height}.png` });
}

const SECTIONS = [
  ["home", "Home"],
  ["cards", "Cards (Ctrl+2)"],
  ["designs", "Designs (Ctrl+3)"],
  ["cpp", "C++ (Ctrl+4)"],
  ["snapshot", "Project Snapshot (Ctrl+5)"],
  ["graph", "Dependency Map (Ctrl+6)"],
];

for (const [width, height] of SIZES) {
  test(`at ${width}×${height} the workspace's bars keep their elements in their boxes`, async () => {
    const page = await openProject(width, height);
    await treeRow(page, LONG_FN).click();
    await workspace(page).getByText("4 nodes").waitFor();
    const chat = workspace(page).getByRole("button", { name: "AI Chat" });

    for (const open of [false, true]) {
      if (open) {
        await chat.click();
        await page
          .getByPlaceholder("Ask anything, or @ to attach a function")
          .waitFor();
      }
      assert.deepEqual(await overflows(page, BARS), [], `chat open: ${open}`);
      await shoot(page, open ? "blueprints-chat" : "blueprints");
    }
    await chat.click();

    // Long names are cut, and the whole name is the tooltip.
    const crumb = workspace(page).locator("header h1 bdi");
    for (const piece of await crumb.all())
      assert.ok((await piece.boundingBox()).width >= 24, "both names show");
    assert.deepEqual(
      await crumb.evaluateAll((els) => els.map((e) => e.title)),
      [LONG_BP, LONG_FN],
    );
    assert.equal(
      await treeRow(page, LONG_BP).locator("bdi").getAttribute("title"),
      LONG_BP,
    );

    await treeRow(page, "DT_Wide").click();
    await workspace(page).getByText("1 row · 1 column").waitFor();
    const head = workspace(page).getByRole("columnheader").nth(1);
    const box = await head.boundingBox();
    assert.ok(
      box.x + box.width <= width,
      "the column head stays in the window",
    );
    assert.equal(
      await head.locator("bdi").first().getAttribute("title"),
      LONG_COLUMN,
    );
    await shoot(page, "datatable");

    for (const [name, title] of SECTIONS) {
      await page.getByTitle(title, { exact: true }).click();
      await page.locator(`[title="${title}"][aria-current="page"]`).waitFor();
      await shoot(page, name);
    }
    await page.close();
  });
}

const overlap = (a, b) =>
  a.x < b.x + b.width &&
  b.x < a.x + a.width &&
  a.y < b.y + b.height &&
  b.y < a.y + a.height;

/** The box of an element drawn whole inside the window. */
async function boxInWindow(page, locator, what) {
  const box = await locator.boundingBox();
  const { width, height } = page.viewportSize();
  assert.ok(
    box.x >= 0 &&
      box.y >= 0 &&
      box.x + box.width <= width &&
      box.y + box.height <= height,
    `${what} at ${JSON.stringify(box)} inside ${width}×${height}`,
  );
  return box;
}

// Where the find box opens, and what of the view's header must stay in sight beside it.
const FIND_VIEWS = [
  {
    name: "designer",
    open: async (page) => {
      await treeRow(page, "WBP_Menu").click();
      await workspace(page).getByRole("tab", { name: "Designer" }).click();
    },
    kept: (page) => workspace(page).getByText("4 widgets", { exact: true }),
  },
  {
    name: "datatable",
    open: (page) => treeRow(page, "DT_Wide").click(),
    kept: (page) =>
      workspace(page).getByText("1 row · 1 column", { exact: true }),
  },
  {
    name: "cards",
    open: (page) => page.getByTitle("Cards (Ctrl+2)", { exact: true }).click(),
    kept: (page) => page.getByRole("button", { name: "+ New", exact: true }),
  },
  {
    name: "graph",
    open: (page) =>
      page.getByTitle("Dependency Map (Ctrl+6)", { exact: true }).click(),
    kept: (page) =>
      page.getByRole("button", { name: "↻ Refresh", exact: true }),
  },
];

for (const [width, height] of [
  [1440, 900],
  [1024, 640],
])
  test(`at ${width}×${height} the find box leaves the counts and buttons of the view's header in sight`, async () => {
    const page = await openProject(width, height);
    for (const { name, open, kept } of FIND_VIEWS) {
      await open(page);
      const figure = kept(page);
      await figure.waitFor();
      await page.keyboard.press("Control+f");
      const find = page.getByRole("textbox", { name: "Find" });
      await find.waitFor();
      const shown = await boxInWindow(page, figure, name);
      const box = await find.locator("..").boundingBox();
      assert.ok(
        !overlap(shown, box),
        `${name}: ${JSON.stringify(shown)} under the find box at ${JSON.stringify(box)}`,
      );
      await shoot(page, `find-${name}`);
      await page.keyboard.press("Escape");
      await find.waitFor({ state: "detached" });
    }
    await page.close();
  });

test("at 1024×640 with the chat and a card's pane open, card tiles keep their 280 px", async () => {
  const page = await openProject(1024, 640);
  await page.getByTitle("Cards (Ctrl+2)", { exact: true }).click();
  const cards = page.getByRole("region", { name: "Cards" });
  await cards.getByRole("button", { name: "AI Chat" }).click();
  await page.getByRole("complementary", { name: "AI Chat" }).waitFor();
  await cards.getByRole("article", { name: "Dash" }).click();
  await page.getByRole("complementary", { name: "Card details" }).waitFor();
  const tiles = await cards.getByRole("article").all();
  assert.equal(tiles.length, 3);
  for (const tile of tiles) {
    const box = await tile.boundingBox();
    assert.ok(
      box.width >= 280,
      `${await tile.getAttribute("aria-label")}: ${box.width} px wide`,
    );
  }
  // The grid scrolls sideways to the rest of a tile.
  const last = cards.getByRole("article").last();
  await last.scrollIntoViewIfNeeded();
  await boxInWindow(
    page,
    last.getByText("Day cycle", { exact: true }),
    "the title",
  );
  await shoot(page, "cards-chat-pane");
  await page.close();
});

test("a name holding a right-to-left override keeps the text after it in order", async () => {
  const page = await openProject(1280, 800);
  await treeRow(page, "RTL").click();
  await workspace(page).locator("header h1").getByText("RTL").waitFor();

  // The characters of the word, left to right on the screen, in the order they are written.
  const inOrder = (root, word) =>
    root.evaluate((root, word) => {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(word);
        if (at < 0) continue;
        const lefts = [...word].map((_, i) => {
          const range = document.createRange();
          range.setStart(node, at + i);
          range.setEnd(node, at + i + 1);
          return range.getBoundingClientRect().left;
        });
        return lefts.every((x, i) => i === 0 || x > lefts[i - 1]);
      }
      return `"${word}" not found`;
    }, word);

  assert.equal(
    await inOrder(workspace(page).locator("header h1"), "RTL"),
    true,
  );

  await treeRow(page, OVERRIDE_BP).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Delete…" }).click();
  const dialog = page.getByRole("dialog", { name: "Delete Blueprint?" });
  await dialog.waitFor();
  assert.equal(await inOrder(dialog, "permanently"), true);
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await page.close();
});

// The characters of each drawn line that holds one of the names, outside the names, as
// [character, left edge] in the order they are written.
function linesAround(body, names) {
  return body.evaluate((root, names) => {
    const lines = [];
    for (const line of root.querySelectorAll("div")) {
      const text = line.textContent;
      const name = names.find((n) => text.includes(n));
      if (!name || [...line.children].some((c) => c.tagName === "DIV"))
        continue;
      const skip = text.indexOf(name);
      const seen = [];
      let at = 0;
      const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let i = 0; i < node.data.length; i++, at++) {
          if (at >= skip && at < skip + name.length) continue;
          if (/\s/.test(node.data[i])) continue;
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          seen.push([node.data[i], range.getBoundingClientRect().left]);
        }
      }
      lines.push({ text, seen });
    }
    return lines;
  }, names);
}

test("the BGL and Pseudocode tabs keep the text around a name with direction marks in order, and copy it as it is", async () => {
  const page = await openProject(1280, 800);
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await treeRow(page, "Directed").click();
  await workspace(page).getByText("4 nodes").waitFor();
  const names = DIRECTED_NAMES.map(([name]) => name);
  for (const [tab, copyLabel] of [
    ["BGL", "Copy BGL"],
    ["Pseudocode", "Copy"],
  ]) {
    await workspace(page).getByRole("tab", { name: tab }).click();
    const body = workspace(page).getByLabel(`${tab} text`, { exact: true });
    await body.getByText(names[0]).first().waitFor();
    const lines = await linesAround(body, names);
    assert.ok(lines.length >= names.length, `${tab}: ${lines.length} lines`);
    for (const { text, seen } of lines) {
      const lefts = seen.map(([, left]) => left);
      assert.ok(
        lefts.every((x, i) => i === 0 || x > lefts[i - 1]),
        `${tab}: ${JSON.stringify(text)} draws ${JSON.stringify(seen)}`,
      );
    }
    if (tab === "BGL") {
      for (const [name, x] of DIRECTED_NAMES)
        assert.ok(
          lines.some(({ text }) => text.includes(`"${name}" @ ${x},0`)),
          `${name} at ${x},0`,
        );
    }

    const copied = workspace(page)
      .getByRole("button", { name: "✓ Copied" })
      .waitFor();
    await workspace(page).getByRole("button", { name: copyLabel }).click();
    await copied;
    const text = await page.evaluate(() => navigator.clipboard.readText());
    for (const line of lines)
      assert.ok(text.includes(line.text.replace(/\n$/, "")), line.text);
  }
  await page.close();
});

test("overlays cover the canvas toolbar, whose panel closes on Escape and on a new section", async () => {
  const page = await openProject(1024, 640);
  const toolbar = page.getByRole("toolbar", { name: "Canvas toolbar" });

  // What a press at the toolbar's left end would reach; an overlay covers the window at least
  // below the title bar, whose window buttons stay in reach.
  const atToolbar = () =>
    toolbar.evaluate((bar) => {
      const r = bar.getBoundingClientRect();
      const el = document.elementFromPoint(r.left + 4, r.top + r.height / 2);
      const box = el.getBoundingClientRect();
      const titleBar = document.querySelector("header").getBoundingClientRect();
      return {
        inToolbar: bar.contains(el),
        coversWindow:
          box.width === innerWidth &&
          box.top <= titleBar.bottom &&
          box.bottom === innerHeight,
      };
    });

  await page.getByTitle("Settings", { exact: true }).click();
  const settings = page.getByRole("dialog", { name: "Settings" });
  await settings.getByRole("tab", { name: "General" }).waitFor();
  await animationsDone(page);
  assert.deepEqual(await atToolbar(), { inToolbar: false, coversWindow: true });
  await page.keyboard.press("Escape");
  // Closed, the drawer leaves the accessibility tree and slides away.
  await settings.waitFor({ state: "detached" });
  await animationsDone(page);
  assert.equal((await atToolbar()).inToolbar, true);

  await treeRow(page, LONG_BP).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Rename…" }).click();
  const rename = page.getByRole("dialog", { name: "Rename Blueprint" });
  await rename.waitFor();
  assert.deepEqual(await atToolbar(), { inToolbar: false, coversWindow: true });
  await rename.getByRole("button", { name: "Cancel" }).click();

  const search = toolbar.getByRole("button", {
    name: "Node Search",
    exact: true,
  });
  const panel = page.getByRole("dialog", { name: "Node Search" });
  await search.click();
  await panel.waitFor();
  await page.keyboard.press("Escape");
  await panel.waitFor({ state: "detached" });

  await search.click();
  await panel.waitFor();
  await page.getByTitle("Cards (Ctrl+2)").click();
  await panel.waitFor({ state: "detached" });
  await page.getByTitle("Blueprints (Ctrl+1)").click();

  // In the window's own size it stays centred over the main area, clear of the sidebar.
  await page.setViewportSize({ width: 800, height: 600 });
  const bar = await toolbar.boundingBox();
  const side = await page
    .getByRole("complementary", { name: "Sidebar" })
    .boundingBox();
  assert.ok(
    bar.x >= side.x + side.width,
    `toolbar at ${bar.x}, sidebar ends at ${side.x + side.width}`,
  );
  await page.close();
});

/**
 * The visible controls under the canvas toolbar's box: buttons, fields, tabs, the canvas's zoom
 * buttons and minimap, and the side panels. An element counts only where its scrolling or
 * clipping boxes let it show.
 */
function underToolbar(page) {
  return page.evaluate(() => {
    const bar = document.querySelector(
      '[role="toolbar"][aria-label="Canvas toolbar"]',
    );
    if (!bar) return [];
    const CONTROLS = [
      "button",
      "input",
      "select",
      "textarea",
      "a[href]",
      '[role="button"]',
      '[role="tab"]',
      ".react-flow__controls",
      ".react-flow__minimap",
      '[aria-label="Connections"]',
      '[aria-label="Card details"]',
    ].join(", ");
    const cut = (a, b) => ({
      left: Math.max(a.left, b.left),
      top: Math.max(a.top, b.top),
      right: Math.min(a.right, b.right),
      bottom: Math.min(a.bottom, b.bottom),
    });
    const shown = (el) => {
      let box = el.getBoundingClientRect();
      for (let up = el.parentElement; up; up = up.parentElement) {
        if (getComputedStyle(up).overflow !== "visible")
          box = cut(box, up.getBoundingClientRect());
      }
      return box;
    };
    const b = bar.getBoundingClientRect();
    const seen = [];
    for (const el of document.querySelectorAll(CONTROLS)) {
      if (bar.contains(el) || el.contains(bar)) continue;
      if (getComputedStyle(el).visibility === "hidden") continue;
      const r = cut(shown(el), b);
      if (r.right - r.left > 0.5 && r.bottom - r.top > 0.5)
        seen.push(
          `<${el.tagName}> "${el.getAttribute("aria-label") ?? el.textContent.slice(0, 40)}"`,
        );
    }
    return seen;
  });
}

let carded = null;
/** A card in the seeded project, so that the Cards section can show its pane. */
function addCard() {
  carded ??= (async () => {
    await seed();
    const projects = await command(session.program, "list_projects");
    const project = projects.find((p) => p.name === "Layout");
    await command(session.program, "create_card", {
      input: { project_id: project.id, kind: "note", title: "Layout card" },
    });
  })();
  return carded;
}

const frame = (name) => (page) =>
  page.locator("main").getByRole("region", { name, exact: true }).first();

// What each section shows once it is ready, its panes open.
const READY = [
  ["Blueprints (Ctrl+1)", (page) => page.locator(".react-flow__minimap")],
  ["Home", (page) => page.getByRole("heading").first()],
  [
    "Cards (Ctrl+2)",
    async (page) => {
      await page.getByRole("article", { name: "Layout card" }).click();
      return page.getByRole("complementary", { name: "Card details" });
    },
  ],
  ["Designs (Ctrl+3)", frame("Designs")],
  ["C++ (Ctrl+4)", frame("C++")],
  ["Project Snapshot (Ctrl+5)", frame("Project Snapshot")],
  [
    "Dependency Map (Ctrl+6)",
    (page) => page.getByRole("complementary", { name: "Connections" }),
  ],
];

for (const [width, height] of SIZES) {
  test(`at ${width}×${height} the canvas toolbar covers no control, with or without the chat`, async () => {
    await addCard();
    const page = await openProject(width, height);
    await treeRow(page, LONG_FN).click();
    await workspace(page).getByText("4 nodes").waitFor();
    const toolbar = page.getByRole("toolbar", { name: "Canvas toolbar" });

    for (const chat of [false, true]) {
      if (chat) {
        await page.getByTitle("Blueprints (Ctrl+1)", { exact: true }).click();
        await workspace(page).getByRole("button", { name: "AI Chat" }).click();
        await page
          .getByPlaceholder("Ask anything, or @ to attach a function")
          .waitFor();
      }
      for (const [title, ready] of READY) {
        await page.getByTitle(title, { exact: true }).click();
        await (await ready(page)).waitFor();
        if (title.startsWith("Blueprints")) await toolbar.waitFor();
        assert.deepEqual(
          await underToolbar(page),
          [],
          `${title}, chat open: ${chat}`,
        );
      }
    }
    await page.close();
  });
}

test("Home's emoji icons draw in colour", async () => {
  const page = await openProject(1280, 800);
  await page.getByTitle("Home", { exact: true }).click();
  const icon = page.locator("span", { hasText: /^\u{1F0CF}$/u });
  await icon.waitFor();
  await page.evaluate(() => document.fonts.ready);
  const shot = await icon.screenshot();
  // Strong colours, in six sectors of the colour wheel, each counted from a few pixels on: text
  // in one colour gives at most one, a colour emoji several.
  const hues = await page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(
      new Blob([bytes], { type: "image/png" }),
    );
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    const sectors = [0, 0, 0, 0, 0, 0];
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b] = data.subarray(i, i + 3);
      const high = Math.max(r, g, b);
      const spread = high - Math.min(r, g, b);
      if (spread < 80) continue;
      const turn =
        high === r
          ? (g - b) / spread
          : high === g
            ? 2 + (b - r) / spread
            : 4 + (r - g) / spread;
      sectors[Math.floor(((turn * 60 + 390) % 360) / 60) % 6] += 1;
    }
    return sectors.filter((n) => n >= 3).length;
  }, shot.toString("base64"));
  assert.ok(hues >= 3, `${hues} strong hue(s)`);
  await page.close();
});
