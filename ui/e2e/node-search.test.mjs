import { test } from "node:test";
import assert from "node:assert/strict";
import { openPage, openPanel } from "./importClient.mjs";
import { programPerFile } from "./program.mjs";
import { postToPlugin } from "./sidebarClient.mjs";
import { settled, shownWhile } from "./waits.mjs";

const session = programPerFile();

const pin = (id, name, direction, pin_type) => ({
  id,
  name,
  direction,
  pin_type,
});

// A callable node as the plug-in posts it; data pins make the ingestion keep its signature.
function call(name, { pure = false, inputs = [], outputs = [] } = {}) {
  const id = name.replace(/\W/g, "");
  const exec = pure
    ? []
    : [
        pin(`${id}-x`, "execute", "input", "exec"),
        pin(`${id}-t`, "then", "output", "exec"),
      ];
  return {
    id,
    node_type: "F",
    name,
    x: 0,
    y: 0,
    pins: [
      ...exec,
      ...inputs.map(([n, t]) => pin(`${id}-${n}`, n, "input", t)),
      ...outputs.map(([n, t]) => pin(`${id}-${n}`, n, "output", t)),
    ],
  };
}

async function postNodes(project, nodes) {
  const answer = await postToPlugin(session.program, "/blueprint", {
    project,
    blueprint: "BP_Library",
    functions: [{ name: "Uses", nodes, edges: [] }],
  });
  assert.equal(answer.status, 200);
}

const results = (panel) => panel.getByRole("list", { name: "Signatures" });
const result = (panel, name) =>
  results(panel).getByRole("button", { name, exact: false });

test("an empty signature table says so, without a count", async () => {
  const page = await openPage(session.browser, session.program.url);
  const panel = await openPanel(page, "Node Search");
  await panel.getByText("No signatures indexed yet.").waitFor();
  await panel
    .getByText("Import a Blueprint from UE5 to populate the library.")
    .waitFor();
  assert.equal(await panel.getByText(/indexed$/).count(), 0);
  assert.equal(
    await page.evaluate(() =>
      document.activeElement?.getAttribute("placeholder"),
    ),
    "Search node name…",
  );

  // Typing searches an empty table: the panel keeps saying why there is nothing to find.
  const searched = page.waitForResponse(
    (r) =>
      r.url().includes("search_signatures") &&
      r.request().postDataJSON().query === "Print",
  );
  await panel.getByPlaceholder("Search node name…").fill("Print");
  await searched;
  await panel.getByText("No signatures indexed yet.").waitFor();
  assert.equal(await panel.getByText("No results").count(), 0);
});

test("posted signatures are found, inspected and copied as a BGL snippet", async () => {
  await postNodes("Library", [
    call("Print String", { inputs: [["In String", "string"]] }),
    call("Get Actor Location", {
      pure: true,
      outputs: [["ReturnValue", "struct"]],
    }),
  ]);
  const page = await openPage(session.browser, session.program.url);
  const panel = await openPanel(page, "Node Search");
  await panel.getByText("2 indexed").waitFor();

  await panel.getByPlaceholder("Search node name…").fill("Print");
  await result(panel, "Print String").waitFor();
  await results(panel)
    .getByText("Get Actor Location")
    .waitFor({ state: "detached" });
  await result(panel, "Print String").click();
  const detail = panel.getByRole("region", { name: "Signature" });
  await detail.getByText("Pins").waitFor();
  const snippet = [
    '[Print_String_1] F "Print String"',
    '  in  exec "execute"',
    '  in  S string "In String"',
    '  out exec "then"',
  ].join("\n");
  assert.equal(await detail.getByLabel("BGL Snippet").textContent(), snippet);
  await shownWhile(page, { selector: "button", text: "✓ Copied!" }, () =>
    detail.getByRole("button", { name: "Copy BGL" }).click(),
  );
  assert.equal(
    await page.evaluate(() => navigator.clipboard.readText()),
    snippet,
  );

  await panel.getByPlaceholder("Search node name…").fill("Actor");
  await result(panel, "Get Actor Location").click();
  await detail.getByText("pure", { exact: true }).waitFor();
  assert.equal(await detail.getByText("exec", { exact: true }).count(), 0);
  await result(panel, "Get Actor Location").click();
  await panel.getByText("Select a node to inspect").waitFor();

  await panel.getByPlaceholder("Search node name…").fill("Nothing like it");
  await panel.getByText("No results").waitFor();
});

test("an answer for an older query never replaces the newer one", async () => {
  await postNodes("Timers", [
    call("Set Timer by Event", { inputs: [["Time", "real"]] }),
    call("Print Text", { inputs: [["In Text", "text"]] }),
  ]);
  const page = await openPage(session.browser, session.program.url);
  // The search for "Set" is held until the newer search's answer is on screen.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route("**/ipc/search_signatures", async (route) => {
    if (route.request().postDataJSON().query === "Set") await held;
    await route.continue();
  });
  const panel = await openPanel(page, "Node Search");
  await panel.getByText(/\d+ indexed/).waitFor();
  const field = panel.getByPlaceholder("Search node name…");

  const setRequest = page.waitForRequest(
    (r) =>
      r.url().includes("search_signatures") && r.postDataJSON().query === "Set",
  );
  await field.fill("Set");
  const request = await setRequest;
  await field.fill("Print Text");
  // The opening search listed every signature; the newer answer lists only its own.
  await results(panel)
    .getByText("Set Timer by Event")
    .waitFor({ state: "detached" });
  await result(panel, "Print Text").waitFor();

  const setAnswer = page.waitForResponse((r) => r.request() === request);
  release();
  await setAnswer;
  // The page has read the late answer and done what it does with it.
  await settled(page);
  assert.equal(await results(panel).getByText("Set Timer by Event").count(), 0);
  assert.equal(await result(panel, "Print Text").count(), 1);
});

test("more than 80 signatures show 80 indexed", async () => {
  const many = Array.from({ length: 85 }, (_, i) =>
    call(`Bulk Node ${String(i).padStart(2, "0")}`, {
      pure: true,
      outputs: [["Out", "int"]],
    }),
  );
  await postNodes("Bulk", many);
  const page = await openPage(session.browser, session.program.url);
  const panel = await openPanel(page, "Node Search");
  await panel.getByText("80 indexed").waitFor();
});

test("toolbar switches change the stored preferences; panels switch and start afresh", async () => {
  const page = await openPage(session.browser, session.program.url);
  const toolbar = page.getByRole("toolbar", { name: "Canvas toolbar" });

  const ids = toolbar.getByRole("button", { name: "Show node IDs (for AI)" });
  assert.equal(await ids.getAttribute("aria-pressed"), "false");
  await ids.click();
  assert.equal(await ids.getAttribute("aria-pressed"), "true");
  await toolbar
    .getByRole("button", { name: "Switch to orthogonal wires" })
    .click();
  await toolbar
    .getByRole("button", { name: "Switch to bezier wires" })
    .waitFor();
  await toolbar.getByRole("button", { name: "Hide node tooltip" }).click();
  await toolbar.getByRole("button", { name: "Show node tooltip" }).waitFor();
  await toolbar
    .getByRole("button", {
      name: "Focus mode — click a node to highlight neighbors",
    })
    .click();
  await toolbar.getByRole("button", { name: "Exit focus mode" }).waitFor();
  await toolbar.getByRole("button", { name: "Reset to UE5 positions" }).click();
  await toolbar
    .getByRole("button", { name: "Clear all wire waypoints" })
    .click();
  const stored = await page.evaluate(() =>
    [
      "wv_canvas_show_ids",
      "wv_edge_style",
      "wv_canvas_tooltip",
      "wv_canvas_focus",
    ].map((k) => localStorage.getItem(k)),
  );
  assert.deepEqual(stored, ["true", "step", "false", "true"]);

  const search = await openPanel(page, "Node Search");
  await search.getByPlaceholder("Search node name…").fill("Print");
  await openPanel(page, "Import BGL");
  await search.waitFor({ state: "detached" });
  const again = await openPanel(page, "Node Search");
  assert.equal(
    await again.getByPlaceholder("Search node name…").inputValue(),
    "",
  );
  await toolbar
    .getByRole("button", { name: "Node Search", exact: true })
    .click();
  await again.waitFor({ state: "detached" });
});
