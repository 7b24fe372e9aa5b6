import { test } from "node:test";
import assert from "node:assert/strict";
import { programPerFile } from "./program.mjs";
import { command, eventually, postToPlugin } from "./sidebarClient.mjs";

const session = programPerFile();

async function openPage() {
  const context = await session.browser.newContext({
    viewport: { width: 1200, height: 800 },
  });
  await context.route("**/version.json", (route) => route.abort());
  const page = await context.newPage();
  // Events posted before the page listens would pass it by.
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(session.program.url);
  await listening;
  return page;
}

const sidebar = (page) => page.getByRole("complementary", { name: "Sidebar" });
const tree = (page) => sidebar(page).getByRole("tree", { name: "Blueprints" });
const row = (page, name) =>
  tree(page).getByRole("treeitem", { name, exact: true });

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
  const page = await openPage();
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
  for (const name of ["OpenDoor", "CloseDoor"]) {
    const cached = await eventually(async () => {
      const entry = await command(session.program, "get_bgl_cache", {
        functionId: idOf(name),
      });
      return entry?.pseudo_text ? entry : null;
    });
    assert.notEqual(cached.pseudo_text, "");
  }
  const empty = await command(session.program, "get_bgl_cache", {
    functionId: idOf("Empty"),
  });
  assert.equal(empty?.pseudo_text ?? "", "");
});

test("a name that looks like markup shows as its own text", async () => {
  const page = await openPage();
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
