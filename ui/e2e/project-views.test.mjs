import { test } from "node:test";
import assert from "node:assert/strict";
import { programPerFile, reusedPage } from "./program.mjs";
import { postToPlugin } from "./sidebarClient.mjs";

const session = programPerFile();

async function openPage() {
  const page = await reusedPage(session, { width: 1400, height: 900 });
  await page.route("**/version.json", (route) => route.abort());
  // Events posted before the page listens would pass it by.
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(session.program.url);
  await listening;
  return page;
}

async function post(body) {
  const answer = await postToPlugin(session.program, "/blueprint", body);
  assert.equal(answer.status, 200, answer.body);
  return JSON.parse(answer.body);
}

const sidebar = (page) => page.getByRole("complementary", { name: "Sidebar" });
const treeRow = (page, name) =>
  sidebar(page)
    .getByRole("tree", { name: "Blueprints" })
    .getByRole("treeitem", { name, exact: true });
const workspace = (page) => page.getByRole("region", { name: "Blueprints" });
const rail = (page, title) => page.getByTitle(title).click();

/** A function whose graph holds one call node with the given name. */
const calling = (name, callee) => ({
  name,
  nodes: [
    {
      id: `${name}-call`,
      node_type: "F",
      name: callee,
      x: 0,
      y: 0,
      pins: [],
    },
  ],
  edges: [],
});

test("a widget Blueprint's tree shows in the Designer, broken nodes left out", async () => {
  const page = await openPage();
  await post({
    project: "Widgets",
    blueprint: "WBP_Hud",
    functions: [{ name: "Construct" }],
    widget_tree: [
      {
        type: "CanvasPanel",
        name: "Root",
        is_variable: false,
        children: [
          {
            type: "VerticalBox",
            name: "Column",
            children: [
              { type: "TextBlock", name: "<b>Title</b>", is_variable: true },
              { type: "TextBlock", name: "Hint", visibility: "Collapsed" },
              7,
              { type: "Image", name: "Icon", children: "none" },
            ],
          },
        ],
      },
      "stray",
    ],
  });
  await treeRow(page, "WBP_Hud").waitFor();
  await workspace(page).getByRole("tab", { name: "Designer" }).click();

  const tree = page.getByRole("tree", { name: "Widget tree" });
  await page.getByText("5 widgets").waitFor();
  for (const name of [
    "CanvasPanel Root",
    "VerticalBox Column",
    "TextBlock <b>Title</b>",
    "TextBlock Hint",
    "Image Icon",
  ])
    await tree.getByRole("treeitem", { name, exact: true }).waitFor();
  assert.equal(await page.locator("b").count(), 0);

  // Collapsing the box hides its children; the find box lists matches at the top level.
  await tree
    .getByRole("treeitem", { name: "VerticalBox Column" })
    .getByRole("button", { name: "Collapse" })
    .click();
  await tree
    .getByRole("treeitem", { name: "TextBlock Hint" })
    .waitFor({ state: "detached" });
  await page.keyboard.press("Control+f");
  await page.keyboard.type("TEXT");
  await tree.getByRole("treeitem", { name: "TextBlock Hint" }).waitFor();
  assert.equal(await tree.getByRole("treeitem").count(), 2);
  assert.equal(
    await tree
      .getByRole("treeitem", { name: "TextBlock Hint" })
      .getAttribute("aria-level"),
    "1",
  );
});

test("a widget Blueprint without a tree says so", async () => {
  const page = await openPage();
  await post({
    project: "Widgets",
    blueprint: "WBP_Empty",
    functions: [],
    widget_tree: [],
  });
  await treeRow(page, "WBP_Empty").waitFor();
  await workspace(page).getByRole("tab", { name: "Designer" }).click();
  await page
    .getByText("No widget tree — send this Widget Blueprint from UE5 first")
    .waitFor();
});

test("a data table asset shows its rows, cells of any shape as text", async () => {
  const page = await openPage();
  await post({
    project: "Tables",
    blueprint: "DT_Items",
    asset_type: "DataTable",
    functions: [],
    columns: [
      { name: "Damage", type: "float" },
      { name: "Label", type: "FString" },
    ],
    rows: [
      { name: "Sword", fields: { Damage: "12.5", Label: "<i>Sharp</i>" } },
      { name: "Shield", fields: { Damage: 3 } },
      { name: "Odd", fields: ["1", "2", "3"] },
    ],
  });
  await treeRow(page, "DT_Items").waitFor();
  await workspace(page).getByRole("tab", { name: "Data Table" }).click();

  await page.getByText("3 rows · 2 columns").waitFor();
  const table = workspace(page).getByRole("table");
  const rowOf = (name) => table.getByRole("row").filter({ hasText: name });
  assert.deepEqual(await rowOf("Sword").getByRole("cell").allTextContents(), [
    "Sword",
    "12.5",
    "<i>Sharp</i>",
  ]);
  assert.deepEqual(await rowOf("Shield").getByRole("cell").allTextContents(), [
    "Shield",
    "3",
    "—",
  ]);
  assert.deepEqual(await rowOf("Odd").getByRole("cell").allTextContents(), [
    "Odd",
    "1",
    "2",
  ]);
  assert.equal(await page.locator("i").count(), 0);

  await page.keyboard.press("Control+f");
  await page.keyboard.type("nothing here");
  await page.getByText('No rows match "nothing here"').waitFor();
});

test("a call between two Blueprints shows as an arrow, in the side panel and in the list, and opens functions", async () => {
  const page = await openPage();
  await post({
    project: "Calls",
    blueprint: "BP_Target",
    functions: [{ name: "Jump" }],
  });
  await post({
    project: "Calls",
    blueprint: "BP_Caller",
    functions: [calling("Act", "Jump"), { name: "Idle" }],
  });
  await treeRow(page, "BP_Caller").waitFor();
  await rail(page, "Dependency Map (Ctrl+6)");

  const map = page.locator('svg[aria-label="Dependency map canvas"]');
  // A level arrow has no height, so it counts as hidden to the locator.
  await map
    .locator('path[aria-label="BP_Caller → BP_Target"]')
    .waitFor({ state: "attached" });
  await page.getByText("1 cross-blueprint call", { exact: true }).waitFor();

  const list = sidebar(page).getByRole("list", {
    name: "Blueprint dependencies",
  });
  await list
    .getByRole("listitem")
    .filter({ hasText: "BP_Target" })
    .getByText("← 1")
    .waitFor();
  await list
    .getByRole("listitem")
    .filter({ hasText: "BP_Caller" })
    .getByText("→ 1")
    .waitFor();

  await map.getByRole("button", { name: "BP_Caller" }).click();
  const panel = page.getByRole("complementary", { name: "Connections" });
  const dependsOn = panel.getByRole("region", { name: "Depends on" });
  await dependsOn.getByText("BP_Target").waitFor();
  await dependsOn.getByText("1 call", { exact: true }).waitFor();
  await panel
    .getByRole("region", { name: "Used by" })
    .getByText("No incoming calls")
    .waitFor();

  // The calling function, from the caller's own function list.
  await panel
    .getByRole("region", { name: "Functions" })
    .getByRole("button", { name: /Act/ })
    .click();
  const heading = workspace(page).locator("h1");
  await heading
    .filter({ hasText: "BP_Caller" })
    .filter({ hasText: "Act" })
    .waitFor();

  // The called function, from the connection itself.
  await rail(page, "Dependency Map (Ctrl+6)");
  await panel
    .getByRole("region", { name: "Depends on" })
    .getByRole("button", { name: /Jump/ })
    .click();
  await heading
    .filter({ hasText: "BP_Target" })
    .filter({ hasText: "Jump" })
    .waitFor();
});

test("the map's viewport survives a reload, and a broken stored one gives the default view", async () => {
  const page = await openPage();
  await post({ project: "Views", blueprint: "BP_Only", functions: [] });
  await treeRow(page, "BP_Only").waitFor();
  await rail(page, "Dependency Map (Ctrl+6)");
  const map = page.locator('svg[aria-label="Dependency map canvas"]');
  const view = () => map.evaluate((svg) => svg.parentElement.style.transform);
  await map.getByRole("button", { name: "BP_Only" }).waitFor();
  assert.equal(await view(), "translate(20px, 20px) scale(1)");

  const box = await map.locator("xpath=../..").boundingBox();
  await page.mouse.move(box.x + box.width - 100, box.y + box.height - 100);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width - 60, box.y + box.height - 130);
  await page.mouse.up();
  assert.equal(await view(), "translate(60px, -10px) scale(1)");

  await page.reload();
  await map.getByRole("button", { name: "BP_Only" }).waitFor();
  assert.equal(await view(), "translate(60px, -10px) scale(1)");

  await page.evaluate(() => {
    for (const key of Object.keys(localStorage))
      if (key.startsWith("wv_depmap_vp_"))
        localStorage.setItem(key, '{"tx":"far","ty":1e999,"scale":1}');
  });
  await page.reload();
  await map.getByRole("button", { name: "BP_Only" }).waitFor();
  assert.equal(await view(), "translate(20px, 20px) scale(1)");
});

test("the snapshot shows the completed share after a function is marked complete", async () => {
  const page = await openPage();
  await post({
    project: "Progress",
    blueprint: "BP_Quest",
    functions: [{ name: "Start" }, { name: "Finish" }, { name: "Reward" }],
  });
  await treeRow(page, "Reward").waitFor();
  await rail(page, "Project Snapshot (Ctrl+5)");
  await sidebar(page)
    .getByText("0% of functions have implementation")
    .waitFor();

  await rail(page, "Blueprints (Ctrl+1)");
  await treeRow(page, "Start").click({ button: "right" });
  await page
    .getByRole("menu")
    .getByRole("menuitem", { name: "✓ Mark as complete", exact: true })
    .click();

  await rail(page, "Project Snapshot (Ctrl+5)");
  await sidebar(page)
    .getByText("33% of functions have implementation")
    .waitFor();
  await sidebar(page).getByText("1/3", { exact: true }).first().waitFor();

  // The Blueprint's own panel in the main area.
  await sidebar(page)
    .getByRole("list", { name: "Snapshot blueprints" })
    .getByRole("button", { name: /BP_Quest/ })
    .click();
  const main = page.getByRole("region", { name: "Project Snapshot" }).last();
  await main.getByText("33%", { exact: true }).waitFor();
  await main
    .getByRole("region", { name: "Complete" })
    .getByRole("button", { name: /Start/ })
    .waitFor();
  await main
    .getByRole("region", { name: "Pending" })
    .getByRole("button", { name: /Finish/ })
    .click();
  await workspace(page).locator("h1").filter({ hasText: "Finish" }).waitFor();
});
