import { test } from "node:test";
import assert from "node:assert/strict";
import { freePort, programPerFile } from "./program.mjs";
import { command, postToPlugin } from "./sidebarClient.mjs";
import {
  callsOf,
  eventsSeen,
  eventually,
  settled,
  shownWhile,
  watchCalls,
} from "./waits.mjs";
import { startFakePlugin } from "./fakePlugin.mjs";
import {
  HOSTILE,
  MOVE_BGL,
  MOVE_PSEUDOCODE,
  blueprintPayload,
  chainFunction,
  dragWire,
} from "./workspaceFixture.mjs";

const session = programPerFile();

// The page pings the plug-in every 5 s; the first ping after the plug-in stops may come a whole
// period late, and its timer later still on a busy page.
const NEXT_PING_LIMIT_MS = 3 * 5000;

// A page that records failures the user would not see: uncaught errors and script dialogs.
async function openPage({ pluginPort } = {}) {
  const context = await session.browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await context.route("**/version.json", (route) => route.abort());
  await watchCalls(context);
  if (pluginPort)
    await context.addInitScript(
      (port) => localStorage.setItem("wv_plugin_port", String(port)),
      pluginPort,
    );
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  page.on("dialog", (d) => {
    page.errors.push(`dialog: ${d.message()}`);
    d.dismiss();
  });
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(session.program.url);
  await listening;
  return page;
}

const tree = (page) =>
  page
    .getByRole("complementary", { name: "Sidebar" })
    .getByRole("tree", { name: "Blueprints" });
const workspace = (page) =>
  page.getByRole("main").getByRole("region", { name: "Blueprints" });
const cards = (page) => page.locator("[data-node-card]");
const textBody = (page, tab) =>
  workspace(page).getByLabel(`${tab} text`, { exact: true });
const wires = (page) => page.locator(".react-flow__edge");

/** Posts a Blueprint while the page is open and opens its function from the sidebar. */
async function postAndOpen(page, name, prefix, fn = "Move") {
  const answer = await postToPlugin(
    session.program,
    "/blueprint",
    blueprintPayload(name, prefix),
  );
  assert.equal(answer.status, 200);
  const { blueprint_id } = JSON.parse(answer.body);
  const functions = await command(session.program, "list_functions", {
    blueprintId: blueprint_id,
  });
  const ids = Object.fromEntries(functions.map((f) => [f.name, f.id]));
  await tree(page).getByRole("treeitem", { name: fn, exact: true }).click();
  await workspace(page).getByRole("heading").getByText(fn).waitFor();
  return { blueprintId: blueprint_id, ids };
}

const graphOf = (functionId) =>
  command(session.program, "get_function_graph", { functionId });

// A point halfway along a wire, in page coordinates.
async function wireMiddle(page, edgeId) {
  return page
    .locator(`.react-flow__edge[data-id="${edgeId}"] path`)
    .first()
    .evaluate((path) => {
      const p = path.getPointAtLength(path.getTotalLength() / 2);
      const m = path.getScreenCTM();
      return { x: p.x * m.a + p.y * m.c + m.e, y: p.x * m.b + p.y * m.d + m.f };
    });
}

test("an opened function shows every stored node and wire, names as plain text", async () => {
  const page = await openPage();
  const { ids } = await postAndOpen(page, "BP_Show", "show-");
  const graph = await graphOf(ids.Move);
  await eventually(
    async () => (await cards(page).count()) === graph.nodes.length,
  );
  await eventually(
    async () => (await wires(page).count()) === graph.edges.length,
  );
  await cards(page).getByText(HOSTILE, { exact: true }).waitFor();
  for (const tab of ["BGL", "Pseudocode"]) {
    await workspace(page).getByRole("tab", { name: tab }).click();
    await textBody(page, tab).getByText(HOSTILE).waitFor();
  }
  assert.equal(await page.locator("main img").count(), 0);
  assert.deepEqual(page.errors, []);
});

test("connecting pins stores a wire, an incompatible pair is refused, a deleted wire is gone", async () => {
  const page = await openPage();
  const { ids } = await postAndOpen(page, "BP_Wire", "wire-");
  const before = await graphOf(ids.Move);
  await eventually(
    async () => (await wires(page).count()) === before.edges.length,
  );

  // Float into string is refused; exec into exec is stored, after it, in the same order.
  await dragWire(page, "wire-entry-speed", "wire-print-text");
  await dragWire(page, "wire-branch-true", "wire-print-exec");
  const added = await eventually(async () => {
    const g = await graphOf(ids.Move);
    return g.edges.length > before.edges.length ? g : null;
  });
  assert.equal(added.edges.length, before.edges.length + 1);
  const edge = added.edges.find(
    (e) => !before.edges.some((b) => b.id === e.id),
  );
  assert.deepEqual(
    [edge.from_pin, edge.to_pin],
    ["wire-branch-true", "wire-print-exec"],
  );
  await eventually(
    async () => (await wires(page).count()) === added.edges.length,
  );

  const gone = before.edges.find((e) => e.from_pin === "wire-call-then");
  const middle = await wireMiddle(page, gone.id);
  await page.mouse.click(middle.x, middle.y);
  await page
    .locator(`.react-flow__edge.selected[data-id="${gone.id}"]`)
    .waitFor({ state: "attached" });
  await page.keyboard.press("Backspace");
  await eventually(async () => {
    const g = await graphOf(ids.Move);
    return !g.edges.some((e) => e.id === gone.id);
  });
  assert.equal(
    await page.locator(`.react-flow__edge[data-id="${gone.id}"]`).count(),
    0,
  );
  assert.deepEqual(page.errors, []);
});

test("the BGL and Pseudocode tabs show what the text engines write", async () => {
  const page = await openPage();
  await postAndOpen(page, "BP_Text", "text-");
  const tabs = [
    [
      "BGL",
      "Copy BGL",
      MOVE_BGL,
      MOVE_BGL.replaceAll(" -> ", " → ").replaceAll("in  exec", "in exec"),
    ],
    ["Pseudocode", "Copy", MOVE_PSEUDOCODE, MOVE_PSEUDOCODE],
  ];
  for (const [tab, copy, text, shown] of tabs) {
    await workspace(page).getByRole("tab", { name: tab }).click();
    const body = textBody(page, tab);
    await body.waitFor();
    assert.equal(await body.textContent(), shown);
    await shownWhile(page, { selector: "button", text: "✓ Copied" }, () =>
      workspace(page).getByRole("button", { name: copy }).click(),
    );
    assert.equal(
      await page.evaluate(() => navigator.clipboard.readText()),
      text,
    );
  }
});

test("the Variables tab lists member and local variables", async () => {
  const page = await openPage();
  await postAndOpen(page, "BP_Vars", "vars-");
  await workspace(page).getByRole("tab", { name: "Variables" }).click();
  const view = workspace(page).getByRole("region", { name: "Variables" });
  await view.getByText("BP_Vars — 3 variables").waitFor();
  for (const text of [
    "Driving",
    "MaxSpeed",
    "= 1200.0",
    "Wheels",
    "Array<UObject>",
    "array",
    "Local Variables",
    "fn Move",
    "Steps",
  ])
    await view.getByText(text, { exact: true }).first().waitFor();
  await view.getByLabel("Filter variables").fill("step");
  await view.getByText("BP_Vars — 1 / 3 variables").waitFor();
  assert.equal(await view.getByText("MaxSpeed", { exact: true }).count(), 0);
});

test("find marks matches in a text tab, survives switching and clears on close", async () => {
  const page = await openPage();
  await postAndOpen(page, "BP_Find", "find-");
  await workspace(page).getByRole("tab", { name: "BGL" }).click();
  await textBody(page, "BGL").waitFor();
  const marks = workspace(page).locator("mark.wv-search");
  const occurrences = async (query, tab) => {
    const text = (await textBody(page, tab).textContent()).toLowerCase();
    return text.split(query).length - 1;
  };

  await page.keyboard.press("Control+f");
  await workspace(page).getByPlaceholder("Find…").fill("exec");
  await eventually(
    async () => (await marks.count()) === (await occurrences("exec", "BGL")),
  );
  assert.ok((await marks.count()) > 0);
  // Switching with the box open closes it; the view underneath keeps working.
  await workspace(page).getByRole("tab", { name: "Pseudocode" }).click();
  await textBody(page, "Pseudocode").getByText("fn Move").waitFor();
  assert.equal(await workspace(page).getByPlaceholder("Find…").count(), 0);

  await page.keyboard.press("Control+f");
  await workspace(page).getByPlaceholder("Find…").fill("speed");
  await eventually(
    async () =>
      (await marks.count()) === (await occurrences("speed", "Pseudocode")),
  );
  assert.ok((await marks.count()) > 0);
  await workspace(page).getByPlaceholder("Find…").press("Escape");
  await eventually(async () => (await marks.count()) === 0);
  assert.deepEqual(page.errors, []);
});

// A chain of 2,000 calls in a row; the one near the end has a name that looks like markup.
const longChain = () =>
  chainFunction("Long", 2000, {
    prefix: "long",
    values: false,
    callName: (i) => (i === 1990 ? `${HOSTILE} Late` : `Call ${i}`),
    at: (i) => ({ x: i * 10, y: 0 }),
  });

test("find in a text of 2,000 nodes brings the first match into the middle, marked and escaped", async () => {
  const page = await openPage();
  const answer = await postToPlugin(session.program, "/blueprint", {
    project: "Racing BP_Long",
    blueprint: "BP_Long",
    functions: [longChain()],
  });
  assert.equal(answer.status, 200);
  await tree(page).getByRole("treeitem", { name: "Long", exact: true }).click();
  await workspace(page).getByRole("tab", { name: "BGL" }).click();
  const body = textBody(page, "BGL");
  await body.getByText("# BGL v2.0").waitFor();

  await page.keyboard.press("Control+f");
  // The view's place at every frame from the keystroke on: a match far out of sight is shown at
  // once, not after a smooth scroll through thousands of lines that leaves its mark unseen.
  await body.evaluate((el) => {
    const tops = (window.__tops = []);
    const record = () => {
      tops.push(el.scrollTop);
      if (!window.__topsDone) requestAnimationFrame(record);
    };
    record();
  });
  await workspace(page).getByPlaceholder("Find…").fill("<IMG src");
  const mark = body.locator("mark.wv-search");
  await eventually(async () => (await mark.count()) === 1);
  assert.equal(await mark.textContent(), "<img src");
  // The mark sits in the middle of the text's box.
  await eventually(async () => {
    const [m, b] = [await mark.boundingBox(), await body.boundingBox()];
    const middle = b.y + b.height / 2;
    return m && Math.abs(m.y + m.height / 2 - middle) < m.height * 2;
  });
  const tops = await body.evaluate((el) => {
    window.__topsDone = true;
    return [...new Set([...window.__tops, el.scrollTop])];
  });
  assert.equal(tops.length, 2, `the view passed through ${tops.join(", ")}`);
  assert.equal(tops[0], 0);
  assert.equal(await body.locator("img").count(), 0);
  // Every match among the lines drawn is marked, and only matches are: a call's name is quoted
  // where the node is named, not in the wires that lead to it. The view comes to rest at the top,
  // where several matches are in sight, so the probe holds however late it first looks; it reads
  // the lines and their marks in one evaluation, as the view redraws its lines while it scrolls.
  await workspace(page).getByPlaceholder("Find…").fill('"CALL');
  await eventually(async () => {
    const { drawn, texts } = await body.evaluate((el) => ({
      drawn: el.textContent.toLowerCase(),
      texts: [...el.querySelectorAll("mark.wv-search")].map(
        (m) => m.textContent,
      ),
    }));
    return (
      texts.length > 1 &&
      drawn.includes("call_1_1.execute") &&
      texts.length === drawn.split('"call').length - 1 &&
      texts.every((t) => t === '"Call')
    );
  });
  assert.deepEqual(page.errors, []);
});

test("a canvas-update for the open function reloads it, one for another function does not", async () => {
  const page = await openPage();
  const { ids } = await postAndOpen(page, "BP_Update", "update-");
  await eventually(async () => (await cards(page).count()) === 4);
  // The background pseudocode pass reads both graphs after the post: let it finish first.
  for (const functionId of [ids.Move, ids.Other])
    await eventually(
      async () =>
        (await command(session.program, "get_bgl_cache", { functionId }))
          ?.pseudo_text,
    );
  const moveLoads = async () =>
    (await callsOf(page, "get_function_graph")).filter(
      (args) => args.functionId === ids.Move,
    ).length;
  const loadsBefore = await moveLoads();
  const updatesBefore = await page.evaluate(
    () => window.__calls.events["canvas-update"] ?? 0,
  );
  await postToPlugin(session.program, "/canvas_update", {
    function_id: ids.Other,
  });
  await postToPlugin(session.program, "/canvas_update", {
    function_id: ids.Move,
  });
  // The canvas only ever loads the function it shows: an update for another function that
  // reloaded it would load Move twice. Both updates handled and every load answered, the count
  // is final.
  await eventsSeen(page, "canvas-update", updatesBefore + 2);
  await settled(page);
  assert.equal((await moveLoads()) - loadsBefore, 1);
});

test("the send dialog reaches the plug-in, shows its answer and its error", async () => {
  const plugin = await startFakePlugin();
  try {
    const page = await openPage({ pluginPort: plugin.port });
    await postAndOpen(page, "BP_Send", "send-");
    await workspace(page).getByText("UE5 Connected").waitFor();

    await workspace(page).getByRole("button", { name: "Apply to UE5" }).click();
    const dialog = page.getByRole("dialog", { name: "Apply to UE5" });
    assert.equal(await dialog.getByLabel("Blueprint").inputValue(), "BP_Send");
    assert.equal(await dialog.getByLabel("Function").inputValue(), "Move");
    assert.equal(
      await dialog.getByLabel("Plugin Port").inputValue(),
      String(plugin.port),
    );
    await dialog.getByRole("button", { name: "↑ Apply" }).click();
    await dialog.getByText("✓ Applied to UE5 successfully").waitFor();
    const sent = JSON.parse(plugin.received[0]);
    assert.equal(sent.blueprint, "BP_Send");
    assert.equal(sent.function, "Move");
    assert.equal(sent.nodes.length, 4);

    plugin.answerWith(500, "boom");
    await dialog.getByRole("button", { name: "↑ Apply" }).click();
    await dialog.getByText("✗ HTTP 500 Internal Server Error: boom").waitFor();
    await dialog.getByText("Debug: payload sent").click();
    await dialog.locator("pre").getByText('"function": "Move"').waitFor();

    await dialog.getByRole("button", { name: "Cancel" }).click();
    await plugin.stop();
    await workspace(page)
      .getByText("UE5 Offline")
      .waitFor({ timeout: NEXT_PING_LIMIT_MS });
  } finally {
    await plugin.stop().catch(() => {});
  }
});

test("the send dialog offers the plug-in port as the settings hold it now", async () => {
  const plugin = await startFakePlugin();
  try {
    // The workspace opens while the settings name a port where nothing listens.
    const page = await openPage({ pluginPort: await freePort() });
    await postAndOpen(page, "BP_PortNow", "portnow-");
    await workspace(page).getByText("UE5 Offline").waitFor();

    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("tab", { name: "Server" }).click();
    const setting = page.getByLabel("Plugin port", { exact: true });
    await setting.fill(String(plugin.port));
    await setting.press("Tab");
    await page.keyboard.press("Escape");
    await workspace(page)
      .getByText("UE5 Connected")
      .waitFor({ timeout: NEXT_PING_LIMIT_MS });

    await workspace(page).getByRole("button", { name: "Apply to UE5" }).click();
    const dialog = page.getByRole("dialog", { name: "Apply to UE5" });
    assert.equal(
      await dialog.getByLabel("Plugin Port").inputValue(),
      String(plugin.port),
    );
    await dialog.getByRole("button", { name: "↑ Apply" }).click();
    await dialog.getByText("✓ Applied to UE5 successfully").waitFor();
    assert.equal(JSON.parse(plugin.received[0]).blueprint, "BP_PortNow");
    assert.deepEqual(page.errors, []);
  } finally {
    await plugin.stop();
  }
});
