// The page fits its window: at the supported sizes, with and without the chat, the workspace's
// header, tab row and status bar keep every element inside their boxes and the window; overlays
// cover the canvas toolbar; names with direction marks do not reorder the text after them.
// A screenshot per section and size goes to test-results/layout/ for review (not compared).
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { programPerFile } from "./program.mjs";
import { postToPlugin } from "./sidebarClient.mjs";
import { animationsDone, settled, watchCalls } from "./waits.mjs";
import { moveFunction, otherFunction } from "./workspaceFixture.mjs";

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
      blueprint: "DT_Wide",
      asset_type: "DataTable",
      functions: [],
      columns: [{ name: LONG_COLUMN, type: "float" }],
      rows: [{ name: "Pack", fields: { [LONG_COLUMN]: "80" } }],
    });
  })();
  return seeded;
}

/** A page of the given size with the seeded project open. */
async function openProject(width, height) {
  await seed();
  const context = await session.browser.newContext({
    viewport: { width, height },
  });
  await context.route("**/version.json", (route) => route.abort());
  await watchCalls(context);
  const page = await context.newPage();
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

test("overlays cover the canvas toolbar, whose panel closes on Escape and on a new section", async () => {
  const page = await openProject(1024, 640);
  const toolbar = page.getByRole("toolbar", { name: "Canvas toolbar" });

  // What a press at the toolbar's left end would reach.
  const atToolbar = () =>
    toolbar.evaluate((bar) => {
      const r = bar.getBoundingClientRect();
      const el = document.elementFromPoint(r.left + 4, r.top + r.height / 2);
      const box = el.getBoundingClientRect();
      return {
        inToolbar: bar.contains(el),
        coversWindow: box.width === innerWidth && box.height === innerHeight,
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
