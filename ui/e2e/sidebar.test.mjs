import { test } from "node:test";
import assert from "node:assert/strict";
import { programPerFile } from "./program.mjs";
import { command, postToPlugin } from "./sidebarClient.mjs";
import { eventually } from "./waits.mjs";
import {
  deleteRow,
  menuOf,
  openPage,
  openProject,
  row,
  sidebar,
  storedFunction,
  tree,
} from "./sidebarPage.mjs";

const session = programPerFile();

async function createProject(page, name) {
  await sidebar(page).getByRole("button", { name: "New project" }).click();
  await sidebar(page).getByPlaceholder("Project name…").fill(name);
  await sidebar(page).getByPlaceholder("Project name…").press("Enter");
  await sidebar(page).locator("header").getByText(name).waitFor();
}

async function projectByName(name) {
  const projects = await command(session.program, "list_projects");
  return projects.find((p) => p.name === name);
}

// A function as the editor sends it: its clipboard text with an entry node and one call.
const CLIPBOARD = [
  'Begin Object Class=/Script/BlueprintGraph.K2Node_FunctionEntry Name="K2Node_FunctionEntry_0"',
  "   NodePosX=0",
  "   NodePosY=0",
  '   CustomProperties Pin (PinId=A1,PinName="then",Direction="EGPD_Output",PinType.PinCategory="exec",LinkedTo=(K2Node_CallFunction_0 B1,),)',
  "End Object",
  'Begin Object Class=/Script/BlueprintGraph.K2Node_CallFunction Name="K2Node_CallFunction_0"',
  '   FunctionReference=(MemberParent="/Script/Engine.KismetSystemLibrary",MemberName="PrintString")',
  "   NodePosX=300",
  "   NodePosY=0",
  '   CustomProperties Pin (PinId=B1,PinName="execute",PinType.PinCategory="exec",LinkedTo=(K2Node_FunctionEntry_0 A1,),)',
  "End Object",
].join("\n");

const graphOnly = (name) => ({
  name,
  nodes: [
    {
      id: `${name}-entry`,
      node_type: "FEntry",
      name,
      x: 0,
      y: 0,
      pins: [
        {
          id: `${name}-then`,
          name: "then",
          direction: "output",
          pin_type: "exec",
        },
      ],
    },
  ],
  edges: [],
});

test("a Blueprint posted by the plug-in shows selected and expanded, with its pseudocode cached", async () => {
  const page = await openPage(session, { width: 1200 });
  const answer = await postToPlugin(session.program, "/blueprint", {
    project: "Arena",
    blueprint: "BP_Door",
    blueprint_path: "/Game/BP_Door",
    functions: [
      { name: "OpenDoor", content: CLIPBOARD },
      graphOnly("CloseDoor"),
      { name: "Empty" },
    ],
  });
  assert.equal(answer.status, 200);
  const { blueprint_id } = JSON.parse(answer.body);

  const door = row(page, "BP_Door");
  await door.waitFor();
  assert.equal(await door.getAttribute("aria-selected"), "true");
  assert.equal(await door.getAttribute("aria-expanded"), "true");
  for (const name of ["OpenDoor", "CloseDoor", "Empty"])
    await row(page, name).waitFor();
  await sidebar(page).locator("header").getByText("Arena").waitFor();

  const functions = await command(session.program, "list_functions", {
    blueprintId: blueprint_id,
  });
  const idOf = (name) => functions.find((f) => f.name === name).id;
  const passTexts = {};
  for (const name of ["OpenDoor", "CloseDoor"]) {
    const cached = await eventually(async () => {
      const entry = await command(session.program, "get_bgl_cache", {
        functionId: idOf(name),
      });
      return entry?.pseudo_text ? entry : null;
    });
    passTexts[name] = cached.pseudo_text;
  }
  const empty = await command(session.program, "get_bgl_cache", {
    functionId: idOf("Empty"),
  });
  assert.equal(empty?.pseudo_text ?? "", "");

  // The pass makes its texts away from the page; the Pseudocode tab makes them on it.
  const workspace = page.getByRole("main");
  await workspace.getByRole("tab", { name: "Pseudocode" }).click();
  for (const name of ["OpenDoor", "CloseDoor"]) {
    await row(page, name).click();
    const body = workspace.getByLabel("Pseudocode text", { exact: true });
    await eventually(
      async () => (await body.textContent()) === passTexts[name],
    );
  }
});

test("a name that looks like markup shows as its own text", async () => {
  const page = await openPage(session, { width: 1200 });
  const name = "<img src=x onerror=alert(1)>";
  await postToPlugin(session.program, "/blueprint", {
    project: "Markup",
    blueprint: name,
    functions: [{ name: "<b>bold</b>" }],
  });
  await row(page, name).waitFor();
  await tree(page).getByText(name, { exact: true }).waitFor();
  await tree(page).getByText("<b>bold</b>", { exact: true }).waitFor();
  assert.equal(await sidebar(page).locator("img, b").count(), 0);
});

async function namesOf(name, args) {
  return (await command(session.program, name, args)).map((x) => x.name);
}

test("projects are created, renamed and deleted from the sidebar", async () => {
  const page = await openPage(session, { width: 1200 });
  await createProject(page, "Alpha");
  await createProject(page, "Beta");
  const list = sidebar(page).getByRole("list", { name: "Projects" });

  // A blank name sends nothing; a taken name leaves the input open with its text.
  await sidebar(page).getByRole("button", { name: "New project" }).click();
  const input = sidebar(page).getByPlaceholder("Project name…");
  await input.fill("   ");
  await input.press("Enter");
  await input.fill("Alpha");
  const refused = page.waitForEvent(
    "console",
    (m) => m.type() === "error" && m.text().includes("UNIQUE"),
  );
  await input.press("Enter");
  await refused;
  assert.equal(await input.inputValue(), "Alpha");
  await input.press("Escape");
  await input.waitFor({ state: "detached" });

  await menuOf(page, list.getByText("Alpha", { exact: true }), "Rename…");
  const rename = page.getByRole("dialog", { name: "Rename Project" });
  await rename.getByRole("textbox").fill("Gamma");
  await rename.getByRole("button", { name: "Rename" }).click();
  await list.getByText("Gamma", { exact: true }).waitFor();
  assert.ok((await projectByName("Gamma")) !== undefined);
  assert.equal(await projectByName("Alpha"), undefined);

  // Deleting the active project activates the first one left.
  await menuOf(page, list.getByText("Beta", { exact: true }), "Delete…");
  const remove = page.getByRole("dialog", { name: "Delete Project?" });
  await remove
    .getByText(
      '"Beta" will be permanently deleted. All blueprints, functions, designs, and cards inside will also be deleted.',
    )
    .waitFor();
  await remove.getByRole("button", { name: "Delete" }).click();
  await list.getByText("Beta", { exact: true }).waitFor({ state: "detached" });
  assert.equal(await projectByName("Beta"), undefined);
  await sidebar(page)
    .locator("header")
    .getByText(/^(Gamma|Arena|Markup)$/)
    .waitFor();
});

test("groups, Blueprints and functions are made, renamed, completed and deleted from the menus", async () => {
  const page = await openPage(session, { width: 1200 });
  await createProject(page, "Workshop");
  const project = await projectByName("Workshop");
  const blueprints = () =>
    command(session.program, "list_blueprints", { projectId: project.id });

  await sidebar(page)
    .getByRole("button", { name: "New blueprint folder" })
    .click();
  const bpInput = sidebar(page).getByPlaceholder("Blueprint name…");
  await bpInput.fill("BP_Crate");
  await bpInput.press("Enter");
  await row(page, "BP_Crate").waitFor();
  assert.equal(
    await row(page, "BP_Crate").getAttribute("aria-selected"),
    "true",
  );

  // A group with a prefix rule takes the matching Blueprints.
  await sidebar(page).getByRole("button", { name: "New group" }).click();
  const newGroup = page.getByRole("dialog", { name: "New Group" });
  await newGroup
    .getByPlaceholder("e.g. Blueprints, Enumerations…")
    .fill("Props");
  await newGroup.getByPlaceholder("e.g. BP_, E_, DA_…").fill("BP_");
  await newGroup.getByRole("button", { name: "Create" }).click();
  await row(page, "Props").waitFor();
  await tree(page).getByText("Ungrouped").waitFor();
  const [crate] = await blueprints();
  const groups = await command(session.program, "list_groups", {
    projectId: project.id,
  });
  assert.equal(crate.group_id, groups[0].id);

  await menuOf(page, row(page, "Props"), "Rename…");
  const renameGroup = page.getByRole("dialog", { name: "Rename Group" });
  await renameGroup.getByRole("textbox").fill("Crates");
  await renameGroup.getByRole("textbox").press("Enter");
  await row(page, "Crates").waitFor();

  // A function through the Blueprint's menu, then renamed and marked complete.
  await menuOf(page, row(page, "BP_Crate"), "New function…");
  const newFunction = page.getByRole("dialog", { name: "New Function" });
  await newFunction.getByPlaceholder("Function name…").fill("Smash");
  await newFunction.getByRole("button", { name: "Create" }).click();
  await row(page, "Smash").waitFor();
  assert.equal(await row(page, "Smash").getAttribute("aria-selected"), "true");

  await menuOf(page, row(page, "Smash"), "Rename…");
  const renameFunction = page.getByRole("dialog", { name: "Rename Function" });
  await renameFunction.getByRole("textbox").fill("Break");
  await renameFunction.getByRole("button", { name: "Rename" }).click();
  await row(page, "Break").waitFor();
  await menuOf(page, row(page, "Break"), "✓ Mark as complete");
  await eventually(async () => {
    const [fn] = await command(session.program, "list_functions", {
      blueprintId: crate.id,
    });
    return fn.completed && fn.name === "Break";
  });
  await row(page, "Break").click({ button: "right" });
  await page.getByRole("menuitem", { name: "✓ Mark as active" }).waitFor();
  await page.keyboard.press("Escape");

  await menuOf(page, row(page, "BP_Crate"), "Rename…");
  const renameBp = page.getByRole("dialog", { name: "Rename Blueprint" });
  await renameBp.getByRole("textbox").fill("BP_Box");
  await renameBp.getByRole("button", { name: "Rename" }).click();
  await row(page, "BP_Box").waitFor();

  // Choosing the current group under "Assign to group" takes it out.
  await menuOf(page, row(page, "BP_Box"), "✓ Crates");
  await eventually(async () => (await blueprints())[0].group_id === null);

  await menuOf(page, row(page, "Crates"), "Delete group…");
  await row(page, "Crates").waitFor({ state: "detached" });
  assert.deepEqual(
    await command(session.program, "list_groups", { projectId: project.id }),
    [],
  );

  await deleteRow(page, "Break", "Function");
  await row(page, "Break").waitFor({ state: "detached" });
  assert.deepEqual(
    await namesOf("list_functions", { blueprintId: crate.id }),
    [],
  );

  await menuOf(page, row(page, "BP_Box"), "Delete…");
  const deleteBp = page.getByRole("dialog", { name: "Delete Blueprint?" });
  await deleteBp
    .getByText(
      '"BP_Box" will be permanently deleted. All functions inside will also be deleted.',
    )
    .waitFor();
  await deleteBp.getByRole("button", { name: "Delete" }).click();
  await sidebar(page).getByText("No blueprints imported yet").waitFor();
  assert.deepEqual(await blueprints(), []);
});

async function seedProject(name, blueprintNames, functionsOf = () => []) {
  for (const blueprint of blueprintNames)
    await postToPlugin(session.program, "/blueprint", {
      project: name,
      blueprint,
      functions: functionsOf(blueprint).map((f) => ({ name: f })),
    });
  return projectByName(name);
}

test("dragging a Blueprint reorders the project's list", async () => {
  const project = await seedProject("Order", ["BP_A", "BP_B", "BP_C"]);
  const page = await openPage(session, { width: 1200 });
  await openProject(page, "Order");
  const box = async (name) => row(page, name).boundingBox();
  const a = await box("BP_A");
  const c = await box("BP_C");
  await page.mouse.move(a.x + 20, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(c.x + 20, c.y + c.height / 2, { steps: 4 });
  await page.mouse.move(c.x + 20, c.y + c.height - 3, { steps: 2 });
  await page.mouse.up();
  await eventually(async () => {
    const names = await namesOf("list_blueprints", { projectId: project.id });
    return names.join() === "BP_B,BP_C,BP_A";
  });
  const shown = await tree(page)
    .getByRole("treeitem")
    .evaluateAll((rows) =>
      rows
        .map((r) => r.getAttribute("aria-label"))
        .filter((n) => n.startsWith("BP_")),
    );
  assert.deepEqual(shown, ["BP_B", "BP_C", "BP_A"]);
});

test("a function moves with the Move dialog and by dragging it onto a Blueprint, never onto a data asset", async () => {
  // Data assets list no functions in the tree: a function moved into one would be lost from it.
  for (const [blueprint, assetType] of [
    ["DT_Loot", "DataTable"],
    ["S_Stats", "UserDefinedStruct"],
  ])
    await postToPlugin(session.program, "/blueprint", {
      project: "Moves",
      blueprint,
      asset_type: assetType,
      functions: [],
    });
  const project = await seedProject("Moves", ["BP_From", "BP_To"], (bp) =>
    bp === "BP_From" ? ["Walk", "Run"] : [],
  );
  const blueprints = await command(session.program, "list_blueprints", {
    projectId: project.id,
  });
  const byName = (name) => blueprints.find((bp) => bp.name === name);
  const [from, to, table] = ["BP_From", "BP_To", "DT_Loot"].map(byName);
  const page = await openPage(session, { width: 1200 });
  await openProject(page, "Moves");

  await menuOf(page, row(page, "Walk"), "Move to →");
  const move = page.getByRole("dialog", { name: 'Move "Walk" to…' });
  assert.deepEqual(
    (await move.getByRole("button").allTextContents()).filter(
      (text) => text !== "Cancel",
    ),
    ["BP_Fromcurrent", "BP_To"],
  );
  assert.equal(
    await move.getByRole("button", { name: /BP_From/ }).isDisabled(),
    true,
  );
  await move
    .getByRole("button", { name: /BP_From/ })
    .getByText("current")
    .waitFor();
  await move.getByRole("button", { name: "BP_To" }).click();
  await eventually(async () =>
    (await namesOf("list_functions", { blueprintId: to.id })).includes("Walk"),
  );

  // Commands run in their order: a move into the table would be stored before the next one.
  await row(page, "Run").dragTo(row(page, "DT_Loot"));
  await row(page, "Run").dragTo(row(page, "BP_To"));
  await eventually(async () =>
    (await namesOf("list_functions", { blueprintId: to.id })).includes("Run"),
  );
  assert.deepEqual(
    await namesOf("list_functions", { blueprintId: from.id }),
    [],
  );
  assert.deepEqual(
    await namesOf("list_functions", { blueprintId: table.id }),
    [],
  );
});

test("quick open jumps to a function, and a reload reopens the last project and function", async () => {
  await seedProject("Jumps", ["BP_One", "BP_Two"], (bp) =>
    bp === "BP_Two" ? ["Teleport"] : ["Idle"],
  );
  const page = await openPage(session, { width: 1200 });
  await openProject(page, "Jumps");
  await row(page, "Teleport").waitFor();

  await page.keyboard.press("Control+o");
  const palette = page.getByRole("dialog", { name: "Quick open" });
  const search = palette.getByPlaceholder("Search blueprints and functions…");
  await search.fill("tele");
  await palette.getByRole("option", { name: /Teleport/ }).waitFor();
  await search.press("Enter");
  await palette.waitFor({ state: "detached" });
  assert.equal(
    await row(page, "Teleport").getAttribute("aria-selected"),
    "true",
  );

  await page.keyboard.press("Control+o");
  await search.fill("no such name");
  await palette.getByText("No results").waitFor();
  await page.keyboard.press("Escape");
  await palette.waitFor({ state: "detached" });

  await page.reload();
  await sidebar(page).locator("header").getByText("Jumps").waitFor();
  await row(page, "Teleport").waitFor();
  await eventually(
    async () =>
      (await row(page, "Teleport").getAttribute("aria-selected")) === "true",
  );
});

test("deleting a Blueprint closes its open function and leaves the other Blueprints' rows", async () => {
  await seedProject("Mend", ["BP_Keep", "BP_Drop"], (bp) =>
    bp === "BP_Keep" ? ["Stay", "Remain"] : ["Leave"],
  );
  const page = await openPage(session, { width: 1200 });
  await openProject(page, "Mend");
  await row(page, "Leave").click();
  assert.equal(await row(page, "Leave").getAttribute("aria-selected"), "true");

  await deleteRow(page, "BP_Drop", "Blueprint");
  await row(page, "BP_Drop").waitFor({ state: "detached" });
  await row(page, "Stay").waitFor();
  await row(page, "Remain").waitFor();
  assert.equal(await storedFunction(page), null);
});

test("events with payloads of the wrong shape change nothing; a good one reloads the Blueprint", async () => {
  const project = await seedProject("Events", ["BP_Live"], () => ["First"]);
  const page = await openPage(session, { width: 1200 });
  await openProject(page, "Events");
  await row(page, "First").waitFor();
  const [live] = await command(session.program, "list_blueprints", {
    projectId: project.id,
  });

  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  for (const body of [
    "null",
    '"BP_Live"',
    "[1]",
    '{"blueprint_id": 5}',
    '{"blueprint_id": ""}',
    "not json",
  ])
    assert.equal(
      (await postToPlugin(session.program, "/functions_changed", body)).status,
      200,
    );
  // A function added behind the page's back shows only after a good notification.
  await command(session.program, "create_function", {
    input: { blueprint_id: live.id, name: "Second", is_event: false },
  });
  await postToPlugin(session.program, "/functions_changed", {
    blueprint_id: live.id,
  });
  await row(page, "Second").waitFor();
  await row(page, "First").waitFor();
  assert.deepEqual(errors, []);
});

test("a Blueprint that the filter opens shows its functions", async () => {
  await seedProject("Sieve", ["BP_Sieve", "BP_Other"], (bp) =>
    bp === "BP_Sieve" ? ["Strain", "Pour"] : ["Idle"],
  );
  await seedProject("Elsewhere", ["BP_Far"], () => ["Away"]);
  const page = await openPage(session, { width: 1200 });
  await openProject(page, "Sieve");
  await row(page, "Strain").waitFor();
  await sidebar(page).getByRole("button", { name: "Collapse all" }).click();
  await row(page, "Strain").waitFor({ state: "detached" });
  // Back from another project, the closed Blueprints have no functions loaded.
  await openProject(page, "Elsewhere");
  await row(page, "Away").waitFor();
  await openProject(page, "Sieve");
  await row(page, "BP_Sieve").waitFor();

  await sidebar(page).getByLabel("Filter blueprints").fill("sieve");
  await row(page, "Strain").waitFor();
  await row(page, "Pour").waitFor();
  assert.equal(
    await row(page, "BP_Sieve").getAttribute("aria-expanded"),
    "true",
  );
});
