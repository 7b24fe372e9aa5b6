// The page tells the truth about what it shows: the open function's own Blueprint, functions
// that exist, graphs as stored now, and the errors of actions that failed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { programPerFile } from "./program.mjs";
import { command, postToPlugin } from "./sidebarClient.mjs";
import { eventually, toastWhile } from "./waits.mjs";
import {
  deleteRow,
  menuOf,
  openPage,
  openProject,
  row,
  sidebar,
  storedFunction,
} from "./sidebarPage.mjs";

const session = programPerFile();

async function reload(page) {
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.reload();
  await listening;
}

const workspace = (page) =>
  page.getByRole("main").getByRole("region", { name: "Blueprints" });
const heading = (page) => workspace(page).getByRole("heading").first();
const statusBar = (page) => workspace(page).locator("footer");
const cards = (page) => page.locator("[data-node-card]");
const alert = (scope) => scope.getByRole("alert");

// A function of `count` nodes as the plug-in posts it; node ids are unique in the database.
// Nodes share three columns, so a view that fits three nodes shows them all.
function chain(prefix, name, count) {
  return {
    name,
    nodes: Array.from({ length: count }, (_, i) => ({
      id: `${prefix}${name}-${i}`,
      node_type: i === 0 ? "FEntry" : "F",
      name: i === 0 ? name : `Step${i}`,
      x: (i % 3) * 320,
      y: 0,
      pins: [
        {
          id: `${prefix}${name}-${i}-then`,
          name: "then",
          direction: "output",
          pin_type: "exec",
        },
      ],
    })),
    edges: [],
  };
}

async function post(project, blueprint, functions) {
  const answer = await postToPlugin(session.program, "/blueprint", {
    project,
    blueprint,
    functions,
  });
  assert.equal(answer.status, 200, answer.body);
  return JSON.parse(answer.body).blueprint_id;
}

async function functionsOf(blueprintId) {
  return command(session.program, "list_functions", { blueprintId });
}

async function idOf(blueprintId, name) {
  return (await functionsOf(blueprintId)).find((f) => f.name === name).id;
}

async function openFunction(page, name) {
  await row(page, name).click();
  await heading(page).getByText(name).waitFor();
}

async function headerReads(page, text) {
  await eventually(async () => (await heading(page).textContent()) === text);
}

/** The Apply dialog's Blueprint and Function fields, read and closed again. */
async function applyFields(page) {
  await workspace(page).getByRole("button", { name: "Apply to UE5" }).click();
  const dialog = page.getByRole("dialog", { name: "Apply to UE5" });
  const fields = [
    await dialog.getByLabel("Blueprint").inputValue(),
    await dialog.getByLabel("Function").inputValue(),
  ];
  await dialog.getByRole("button", { name: "Cancel" }).click();
  return fields;
}

test("the header, status bar and Apply dialog name the open function's own Blueprint", async () => {
  const page = await openPage(session);
  await post("Truth Header", "BP_Fix", [chain("hdr-", "Spread", 3)]);
  await post("Truth Header", "BP_Clip", [chain("hdr-", "Cut", 2)]);
  await openFunction(page, "Spread");
  await headerReads(page, "BP_Fix/Spread");

  const steps = [
    ["another Blueprint's row is selected", () => row(page, "BP_Clip").click()],
    [
      "the plug-in posts another Blueprint",
      async () => {
        await post("Truth Header", "BP_Late", [chain("hdr-", "Wait", 1)]);
        await row(page, "Wait").waitFor();
      },
    ],
  ];
  for (const [what, act] of steps) {
    await act();
    await headerReads(page, "BP_Fix/Spread");
    assert.match(await statusBar(page).textContent(), /3 nodes\|Spread/, what);
    assert.deepEqual(await applyFields(page), ["BP_Fix", "Spread"], what);
  }

  await row(page, "BP_Fix").click();
  await menuOf(page, row(page, "BP_Clip"), "New function…");
  const dialog = page.getByRole("dialog", { name: "New Function" });
  await dialog.getByPlaceholder("Function name…").fill("Fresh");
  await dialog.getByRole("button", { name: "Create" }).click();
  await headerReads(page, "BP_Clip/Fresh");
  assert.deepEqual(await applyFields(page), ["BP_Clip", "Fresh"]);
  assert.deepEqual(page.errors, []);
});

test("Recent Activity offers only functions that exist", async () => {
  const stuff = await post("Truth Recent", "DA_Stuff", [
    chain("rec-", "CloseDoor", 2),
    chain("rec-", "OpenDoor", 2),
    chain("rec-", "Lock", 2),
  ]);
  const page = await openPage(session);
  await openProject(page, "Truth Recent");
  for (const name of ["Lock", "OpenDoor", "CloseDoor"])
    await openFunction(page, name);

  await deleteRow(page, "CloseDoor", "Function");
  await row(page, "CloseDoor").waitFor({ state: "detached" });
  assert.equal(await storedFunction(page), null);
  await workspace(page)
    .getByRole("button", { name: "Apply to UE5" })
    .waitFor({ state: "detached" });

  const home = page.getByRole("main");
  const recent = home.getByRole("region", { name: "Recent Activity" });
  const recentNames = async () =>
    (await recent.getByRole("button").allTextContents()).map(
      (t) => /^(.*?) ?in /.exec(t)[1],
    );
  await page.getByRole("button", { name: "Home" }).click();
  await recent.getByText("OpenDoor").waitFor();
  assert.deepEqual(await recentNames(), ["OpenDoor", "Lock"]);

  // Deleted behind the page's back: gone from the list when Home shows again, and a row shown
  // before the delete opens nothing.
  await command(session.program, "delete_function", {
    id: await idOf(stuff, "Lock"),
  });
  await page.getByRole("button", { name: "Blueprints (Ctrl+1)" }).click();
  await page.getByRole("button", { name: "Home" }).click();
  await eventually(async () => (await recentNames()).join() === "OpenDoor");
  await command(session.program, "delete_function", {
    id: await idOf(stuff, "OpenDoor"),
  });
  await recent.getByText("OpenDoor").click();
  await page.getByText("Function not found").waitFor();
  await recent.waitFor({ state: "detached" });
  assert.equal(await storedFunction(page), null);
});

test("a stored last function that is gone is forgotten at the restore", async () => {
  const bp = await post("Truth Gone", "BP_Gone", [
    chain("gone-", "Vanish", 2),
    chain("gone-", "Stay", 2),
  ]);
  const page = await openPage(session);
  await openProject(page, "Truth Gone");
  await openFunction(page, "Vanish");
  await command(session.program, "delete_function", {
    id: await idOf(bp, "Vanish"),
  });
  await reload(page);
  await row(page, "Stay").waitFor();
  await workspace(page).getByText("Select a function to start").waitFor();
  assert.equal(await cards(page).count(), 0);
  assert.equal(await storedFunction(page), null);
});

test("a re-post of the open function's Blueprint shows its new graph on the canvas and in BGL", async () => {
  const page = await openPage(session);
  await post("Truth Repost", "BP_Fix", [chain("rp-", "Spread", 3)]);
  await openFunction(page, "Spread");
  await eventually(async () => (await cards(page).count()) === 3);

  await post("Truth Repost", "BP_Fix", [chain("rp-", "Spread", 6)]);
  await eventually(async () => (await cards(page).count()) === 6);
  await statusBar(page).getByText("6 nodes").waitFor();

  await workspace(page).getByRole("tab", { name: "BGL" }).click();
  const bgl = workspace(page).getByRole("region", { name: "BGL" });
  await bgl.getByText('"Step5"').waitFor();
  await post("Truth Repost", "BP_Fix", [chain("rp-", "Spread", 2)]);
  await eventually(async () => {
    const text = await bgl
      .getByLabel("BGL text", { exact: true })
      .textContent();
    return text?.includes('"Step1"') && !text.includes('"Step5"');
  });
  await statusBar(page).getByText("2 nodes").waitFor();
});

test("the sidebar and the workspace agree after renames, a move and a delete", async () => {
  await post("Truth Agree", "BP_Fix", [chain("agr-", "Spread", 3)]);
  const clip = await post("Truth Agree", "BP_Clip", [chain("agr-", "Cut", 1)]);
  const page = await openPage(session);
  await openProject(page, "Truth Agree");
  await openFunction(page, "Spread");

  const rename = async (from, to, kind) => {
    await menuOf(page, row(page, from), "Rename…");
    const dialog = page.getByRole("dialog", { name: `Rename ${kind}` });
    await dialog.getByLabel("New name").fill(to);
    await dialog.getByRole("button", { name: "Rename" }).click();
    await dialog.waitFor({ state: "detached" });
  };
  await rename("BP_Fix", "BP_Fixed", "Blueprint");
  await headerReads(page, "BP_Fixed/Spread");
  await rename("Spread", "Spread2", "Function");
  await headerReads(page, "BP_Fixed/Spread2");
  assert.match(await statusBar(page).textContent(), /Spread2/);

  await menuOf(page, row(page, "Spread2"), "Move to →");
  await page
    .getByRole("dialog", { name: 'Move "Spread2" to…' })
    .getByRole("button", { name: "BP_Clip" })
    .click();
  await headerReads(page, "BP_Clip/Spread2");
  assert.deepEqual(
    (await functionsOf(clip)).map((f) => f.name),
    ["Cut", "Spread2"],
  );

  await deleteRow(page, "Spread2", "Function");
  await row(page, "Spread2").waitFor({ state: "detached" });
  await workspace(page)
    .getByText("Select a function from the sidebar")
    .waitFor();
  assert.equal(await statusBar(page).getByText("Spread2").count(), 0);
});

test("a failing action shows its error and keeps the dialog or input with the typed text", async () => {
  const fix = await post("Truth Fail", "BP_Fix", [
    chain("fail-", "Spread", 1),
    chain("fail-", "Extra", 1),
  ]);
  await post("Truth Fail", "BP_Clip", [chain("fail-", "Spread", 1)]);
  const page = await openPage(session);
  await openProject(page, "Truth Fail");
  const taken = /The name "\u2068?(.*?)\u2069?" is already in use\./;

  // Each act types its case's text and answers where the error shows and the input that kept it.
  const inDialog = (rowName, entry, title, field, button) => async (typed) => {
    await menuOf(page, row(page, rowName), entry);
    const dialog = page.getByRole("dialog", { name: title });
    const input = field(dialog);
    await input.fill(typed);
    await dialog.getByRole("button", { name: button }).click();
    return { scope: dialog, input };
  };
  const renameExtra = inDialog(
    "Extra",
    "Rename…",
    "Rename Function",
    (dialog) => dialog.getByLabel("New name"),
    "Rename",
  );
  const inline = (button, placeholder) => async (typed) => {
    await sidebar(page).getByRole("button", { name: button }).click();
    const input = sidebar(page).getByPlaceholder(placeholder);
    await input.fill(typed);
    await input.press("Enter");
    return { scope: sidebar(page), input };
  };

  const cases = [
    {
      name: "a duplicate name in the New Function dialog",
      act: inDialog(
        "BP_Fix",
        "New function…",
        "New Function",
        (dialog) => dialog.getByPlaceholder("Function name…"),
        "Create",
      ),
      error: taken,
      typed: "Spread",
    },
    {
      name: "a rename that clashes",
      act: renameExtra,
      error: taken,
      typed: "Spread",
    },
    {
      name: "a move into a Blueprint that has the name",
      async act() {
        await menuOf(page, row(page, "Spread").first(), "Move to →");
        const dialog = page.getByRole("dialog", { name: 'Move "Spread" to…' });
        await dialog.locator("button:enabled", { hasText: /^BP_/ }).click();
        return { scope: dialog, input: null };
      },
      error: taken,
    },
    {
      name: "a duplicate Blueprint in the inline input",
      act: inline("New blueprint folder", "Blueprint name…"),
      error: taken,
      typed: "BP_Clip",
    },
    {
      name: "a duplicate project in the inline input",
      act: inline("New project", "Project name…"),
      error: taken,
      typed: "Truth Fail",
    },
    {
      name: "a rename of a function deleted elsewhere",
      async act(typed) {
        await command(session.program, "delete_function", {
          id: await idOf(fix, "Extra"),
        });
        return renameExtra(typed);
      },
      error: /Function not found/,
      typed: "Revived",
    },
  ];
  for (const c of cases) {
    const { scope, input } = await c.act(c.typed);
    await alert(scope).waitFor();
    assert.match(await alert(scope).textContent(), c.error, c.name);
    if (input) assert.equal(await input.inputValue(), c.typed, c.name);
    await page.keyboard.press("Escape");
    await page.mouse.click(5, 790);
  }
  assert.deepEqual(
    (await functionsOf(fix)).map((f) => f.name),
    ["Spread"],
  );
  const projects = await command(session.program, "list_projects");
  assert.equal(projects.filter((p) => p.name === "Truth Fail").length, 1);
});

test("a menu action on a Blueprint deleted elsewhere says so and the row leaves the sidebar", async () => {
  const gone = await post("Truth Gone", "BP_Gone", [chain("gone-", "Lone", 1)]);
  const page = await openPage(session);
  await openProject(page, "Truth Gone");
  // The row must be in the sidebar before the delete: a list loaded after it would not hold it.
  await row(page, "BP_Gone").waitFor();
  await command(session.program, "delete_blueprint", { id: gone });
  await toastWhile(page, "Blueprint not found", () =>
    menuOf(page, row(page, "BP_Gone"), "✓ Mark as complete"),
  );
  await eventually(async () => (await row(page, "BP_Gone").count()) === 0);
  assert.deepEqual(page.errors, []);
});

test("the last function reopens in its Blueprint late in a long list, also after it moved", async () => {
  const ids = [];
  for (let b = 0; b < 40; b++)
    ids.push(
      await post("Truth Restore", `BP_${String(b).padStart(2, "0")}`, [
        { name: `Fn_${b}` },
      ]),
    );
  const page = await openPage(session);
  await openProject(page, "Truth Restore");
  await page.keyboard.press("Control+o");
  const palette = page.getByRole("dialog", { name: "Quick open" });
  await palette
    .getByPlaceholder("Search blueprints and functions…")
    .fill("Fn_39");
  await palette.getByRole("option", { name: /Fn_39/ }).click();
  await headerReads(page, "BP_39/Fn_39");

  await reload(page);
  await headerReads(page, "BP_39/Fn_39");

  await command(session.program, "move_function", {
    functionId: await idOf(ids[39], "Fn_39"),
    targetBlueprintId: ids[20],
  });
  await reload(page);
  await headerReads(page, "BP_20/Fn_39");
  assert.deepEqual(page.errors, []);
});
