import { test } from "node:test";
import assert from "node:assert/strict";
import {
  deleteByMenu,
  drawnInOrder,
  failCommand,
  invoke,
  MANY_LINES,
  openAgain,
  openProject,
  planningSession,
  typeAsStoredElsewhere,
} from "./planning.mjs";
import { eventually, settled, toastWhile } from "./waits.mjs";

const session = planningSession();
const DESIGNS = "Designs (Ctrl+3)";

const GDD_TITLES = [
  "Core Concept",
  "Core Loop",
  "Mechanics & Systems",
  "World & Level Design",
  "Art Style & Tone",
  "Audio & Music",
  "UI / UX",
  "Monetization & Scope",
];

const designsOf = (project) =>
  invoke(session, "list_designs", { projectId: project.id });
const fullOf = (id) => invoke(session, "get_design_full", { id });

async function newDesign(page, title, template) {
  await page.getByRole("button", { name: "New Design" }).click();
  if (title)
    await page.getByRole("textbox", { name: "Design title" }).fill(title);
  if (template) await page.getByRole("button", { name: template }).click();
  await page
    .getByRole("main")
    .getByRole("button", { name: "Create", exact: true })
    .click();
  await page.getByRole("button", { name: "All Designs" }).waitFor();
}

const step = (page, title) =>
  page.getByRole("treeitem", { name: title, exact: true });

async function addStep(page, title, parent) {
  if (parent) {
    await step(page, parent).first().hover();
    await step(page, parent).getByTitle("Add sub-step").first().click();
  } else {
    await page.getByRole("button", { name: "Add step" }).click();
  }
  const box = page.getByLabel("Step title");
  await box.waitFor();
  assert.equal(await box.inputValue(), "");
  await box.fill(`  ${title}  `);
  await box.press("Enter");
  await step(page, title).waitFor();
}

test("a design from the template opens with its eight steps", async () => {
  const { page, project } = await openProject(session, { section: DESIGNS });
  await newDesign(page, null, "🎮 Game Design Document");
  await page.getByRole("heading", { name: "Game Design Document" }).waitFor();
  await page.getByRole("tab", { name: "Steps (8)" }).waitFor();
  for (const title of GDD_TITLES) await step(page, title).waitFor();

  const [design] = await designsOf(project);
  assert.equal(design.title, "Game Design Document");
  const { steps } = await fullOf(design.id);
  assert.deepEqual(
    steps.map((s) => [s.title, s.parent_id, s.completed, s.order_index]),
    GDD_TITLES.map((t, i) => [t, null, false, i + 1]),
  );
  assert.ok(steps.every((s) => s.instructions.length > 0));
  await page.close();
});

test("nested steps tick into the progress, and components land in their kind", async () => {
  const { page, project } = await openProject(session, { section: DESIGNS });
  await newDesign(page, "Inventory");
  await page
    .getByText("No steps yet. Add the first implementation step.")
    .waitFor();
  await addStep(page, "Slots");
  await addStep(page, "Grid widget", "Slots");
  await addStep(page, "Drag items", "Grid widget");
  await page.getByRole("tab", { name: "Steps (3)" }).waitFor();

  await page.getByRole("checkbox", { name: "Done: Drag items" }).click();
  await page.getByText("1/3", { exact: true }).waitFor();
  await page.getByRole("checkbox", { name: "Done: Slots" }).click();
  await page.getByText("2/3", { exact: true }).waitFor();
  const [listed] = await designsOf(project);
  assert.deepEqual([listed.step_count, listed.completed_count], [3, 2]);
  const { steps } = await fullOf(listed.id);
  const byTitle = Object.fromEntries(steps.map((s) => [s.title, s]));
  assert.equal(byTitle["Grid widget"].parent_id, byTitle.Slots.id);
  assert.equal(byTitle["Drag items"].parent_id, byTitle["Grid widget"].id);

  await page.getByRole("tab", { name: /^Components/ }).click();
  const variables = page.getByRole("region", { name: "Variable" });
  await variables.getByRole("button", { name: "Add Variable" }).click();
  // A closed section stays closed and shows its new count.
  const variablesHeader = variables.getByRole("button", { name: "Variable 1" });
  assert.equal(await variablesHeader.getAttribute("aria-expanded"), "false");
  await variablesHeader.click();
  await variables.getByLabel("Component name").fill("Capacity");
  await variables.getByLabel("Component name").blur();
  await page
    .getByRole("region", { name: "Macro" })
    .getByRole("button", { name: "Add Macro" })
    .click();
  await page.getByRole("tab", { name: "Components (2)" }).waitFor();
  await eventually(
    async () => {
      const { components } = await fullOf(listed.id);
      return (
        components.map((c) => `${c.kind}:${c.name}`).join() ===
        "macro:NewName,variable:Capacity"
      );
    },
    { what: "both components stored by kind" },
  );
  await page.close();
});

test("Escape in a rename or title box saves nothing", async () => {
  const { page, project } = await openProject(session, { section: DESIGNS });
  await newDesign(page, "Keep me");
  await addStep(page, "Original step");
  await step(page, "Original step").getByText("Original step").dblclick();
  await page.getByLabel("Step title").fill("Changed step");
  await page.getByLabel("Step title").press("Escape");
  await step(page, "Original step").waitFor();

  await page.getByRole("button", { name: "All Designs" }).click();
  const row = page.getByRole("list", { name: "Designs" }).getByText("Keep me");
  await row.click({ button: "right" });
  await page.getByRole("menuitem", { name: "✎ Rename" }).click();
  await page.getByLabel("Rename design").fill("Renamed");
  await page.getByLabel("Rename design").press("Escape");
  await page.getByLabel("Rename design").waitFor({ state: "detached" });
  // A save, had either Escape sent one, has been answered by now.
  await settled(page);

  const [design] = await designsOf(project);
  assert.equal(design.title, "Keep me");
  const { steps } = await fullOf(design.id);
  assert.equal(steps[0].title, "Original step");
  await page.close();
});

test("ticking and deleting steps with the find box open marks and keeps working", async () => {
  const { page, project } = await openProject(session, { section: DESIGNS });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await newDesign(page, null, "🎮 Game Design Document");
  await step(page, "Core Loop").waitFor();
  await page.keyboard.press("Control+f");
  await page.getByPlaceholder("Find…").fill("co");
  await page.locator("mark.wv-search").first().waitFor();

  await page.getByRole("checkbox", { name: "Done: Core Concept" }).click();
  await page.getByText("1/8", { exact: true }).waitFor();
  await step(page, "Core Loop").hover();
  await step(page, "Core Loop").getByTitle("Delete step").click();
  await step(page, "Core Loop").waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Add step" }).click();
  await page.getByLabel("Step title").fill("Combo counter");
  await page.getByLabel("Step title").press("Enter");
  await step(page, "Combo counter").locator("mark.wv-search").first().waitFor();

  const [design] = await designsOf(project);
  assert.deepEqual([design.step_count, design.completed_count], [8, 1]);
  assert.deepEqual(errors, []);
  await page.close();
});

test("each project reopens its own remembered design and keeps the other's", async () => {
  const { page, project, other } = await openProject(session, {
    section: DESIGNS,
    setup: async () => ({
      other: await invoke(session, "create_project", {
        input: {
          name: "Other plans",
          directory: `/tmp/other-plans-${Date.now()}`,
        },
      }),
    }),
  });
  const projects = page.getByRole("list", { name: "Projects" });
  await newDesign(page, "Alpha plan");
  await projects.getByText("Other plans", { exact: true }).click();
  await page.getByText("No designs yet.").waitFor();
  await newDesign(page, "Beta plan");
  const [alpha] = await designsOf(project);
  const [beta] = await designsOf(other);
  const stored = () =>
    page.evaluate(
      (ids) => ids.map((id) => localStorage.getItem(`wv_design_open_${id}`)),
      [project.id, other.id],
    );
  assert.deepEqual(await stored(), [alpha.id, beta.id]);

  await projects.getByText(project.name, { exact: true }).click();
  await page.getByRole("heading", { name: "Alpha plan" }).waitFor();
  await projects.getByText("Other plans", { exact: true }).click();
  await page.getByRole("heading", { name: "Beta plan" }).waitFor();
  // What the switches wrote, they have written once the page is idle.
  await settled(page);
  assert.deepEqual(await stored(), [alpha.id, beta.id]);
  await page.close();
});

test("the sidebar list opens a design and renames it with one menu", async () => {
  const { page, project } = await openProject(session, { section: DESIGNS });
  await newDesign(page, "Sidebar first");
  await page.getByRole("button", { name: "All Designs" }).click();
  await newDesign(page, "Sidebar second");
  await page.getByRole("button", { name: "All Designs" }).click();
  // The sidebar list loads when it is shown.
  await page.getByRole("button", { name: "Cards (Ctrl+2)" }).click();
  await page.getByRole("button", { name: DESIGNS }).click();
  const titles = page.getByRole("list", { name: "Design titles" });

  await titles.getByText("Sidebar first").click();
  await page.getByRole("heading", { name: "Sidebar first" }).waitFor();
  await titles.getByText("Sidebar second").click();
  await page.getByRole("heading", { name: "Sidebar second" }).waitFor();

  await titles.getByText("Sidebar first").click({ button: "right" });
  assert.equal(await page.getByRole("menu").count(), 1);
  await page.getByRole("menuitem", { name: "✎ Rename" }).click();
  await titles.getByLabel("Rename design").fill("  Sidebar renamed ");
  await titles.getByLabel("Rename design").press("Enter");
  await titles.getByText("Sidebar renamed", { exact: true }).waitFor();
  assert.deepEqual(
    (await designsOf(project)).map((d) => d.title),
    ["Sidebar renamed", "Sidebar second"],
  );
  await page.close();
});

test("the Designs view, the sidebar list and the editor agree after each change", async () => {
  const { page, project } = await openProject(session, { section: DESIGNS });
  const titles = page.getByRole("list", { name: "Design titles" });
  // A design made in the view is listed in the sidebar at once.
  await newDesign(page, "Shown at once");
  await titles.getByText("Shown at once").waitFor();

  // A rename in the sidebar reaches the open editor's heading.
  await titles.getByText("Shown at once").click({ button: "right" });
  await page.getByRole("menuitem", { name: "✎ Rename" }).click();
  await titles.getByLabel("Rename design").fill("Renamed aside");
  await titles.getByLabel("Rename design").press("Enter");
  await page.getByRole("heading", { name: "Renamed aside" }).waitFor();

  // Deleting the open design from the sidebar closes the editor.
  await deleteByMenu(page, titles.getByText("Renamed aside"), "Design");
  await page.getByText("No designs yet.").waitFor();
  assert.equal(
    await page.getByRole("button", { name: "All Designs" }).count(),
    0,
  );
  assert.deepEqual(await designsOf(project), []);
  await page.close();
});

test("a stale page writes back no overview and says when its step is gone", async () => {
  const { page, project } = await openProject(session, {
    section: DESIGNS,
    setup: async (p) => {
      const design = await invoke(session, "create_design", {
        input: { project_id: p.id, title: "Shared", overview: "old" },
      });
      const shared = await invoke(session, "create_design_step", {
        input: { design_id: design.id, title: "Doomed", instructions: "x" },
      });
      return { design, shared };
    },
  });
  await page.getByRole("list", { name: "Designs" }).getByText("Shared").click();
  const other = await openAgain(session, project, DESIGNS);
  await other
    .getByRole("list", { name: "Designs" })
    .getByText("Shared")
    .click();
  const [design] = await designsOf(project);

  await page.locator("#design-overview").fill("newer");
  await page.locator("#design-overview").blur();
  await eventually(
    async () => (await fullOf(design.id)).design.overview === "newer",
    { what: "the newer overview stored" },
  );
  // The stale page only visits its box; a save it sent would have been answered.
  await other.locator("#design-overview").click();
  await other.locator("#design-overview").blur();
  await settled(other);
  assert.equal((await fullOf(design.id)).design.overview, "newer");

  // Another page deletes the step; editing its instructions here fails visibly.
  await step(page, "Doomed").hover();
  await step(page, "Doomed").getByTitle("Delete step").click();
  await step(page, "Doomed").waitFor({ state: "detached" });
  await step(other, "Doomed").getByText("click to edit").click();
  await other.getByLabel("Instructions").fill("typed after the delete");
  await toastWhile(
    other,
    "Could not save the instructions: it no longer exists",
    () => other.getByLabel("Instructions").blur(),
  );
  await step(other, "Doomed").getByText("typed after the delete").waitFor();
  await other.close();
  await page.close();
});

test("failing design actions show their errors and keep what was typed", async () => {
  const { page, project } = await openProject(session, {
    section: DESIGNS,
    setup: (p) =>
      invoke(session, "create_design", {
        input: { project_id: p.id, title: "Stays" },
      }),
  });
  const listed = page.getByRole("list", { name: "Designs" });
  await listed.getByText("Stays").waitFor();

  await failCommand(page, "create_design");
  await page.getByRole("button", { name: "New Design" }).click();
  const title = page.getByRole("textbox", { name: "Design title" });
  await title.fill("Not made");
  await title.press("Enter");
  await page
    .getByRole("alert")
    .filter({ hasText: "Could not create the design: disk I/O error" })
    .waitFor();
  assert.equal(await title.inputValue(), "Not made");

  await failCommand(page, "update_design");
  await listed.getByText("Stays").click({ button: "right" });
  await page.getByRole("menuitem", { name: "✎ Rename" }).click();
  await listed.getByLabel("Rename design").fill("Clashing");
  await toastWhile(page, "Could not rename the design: disk I/O error", () =>
    listed.getByLabel("Rename design").press("Enter"),
  );
  // The box stays open with the typed name; nothing reads as renamed.
  assert.equal(
    await listed.getByLabel("Rename design").inputValue(),
    "Clashing",
  );
  assert.deepEqual(
    (await designsOf(project)).map((d) => d.title),
    ["Stays"],
  );

  // A step title that cannot be stored comes back in its box with the typed text.
  await listed.getByLabel("Rename design").press("Escape");
  await page.unroute("**/ipc/update_design");
  await listed.getByText("Stays").click();
  await addStep(page, "First try");
  await failCommand(page, "update_design_step");
  await step(page, "First try").getByText("First try").dblclick();
  await page.getByLabel("Step title").fill("Second try");
  await toastWhile(page, "Could not save the step: disk I/O error", () =>
    page.getByLabel("Step title").press("Enter"),
  );
  assert.equal(await page.getByLabel("Step title").inputValue(), "Second try");
  await page.close();
});

test("a design title with a right-to-left override keeps the text after it in order", async () => {
  const title = "RTL\u202E Plan";
  const { page } = await openProject(session, {
    section: DESIGNS,
    setup: (p) =>
      invoke(session, "create_design", { input: { project_id: p.id, title } }),
  });
  const row = page.getByRole("list", { name: "Designs" }).getByRole("listitem");
  await row.hover();
  await row.getByRole("button", { name: "Delete design" }).click();
  const message = page
    .getByRole("dialog", { name: "Delete Design?" })
    .getByText("permanently");
  assert.ok(await drawnInOrder(message, "all", "deleted"));
  await page.close();
});

test("an open overview shows a text stored elsewhere and refuses a save over a newer one", async () => {
  const { page, project } = await openProject(session, {
    section: DESIGNS,
    setup: (p) =>
      invoke(session, "create_design", {
        input: { project_id: p.id, title: "Plan", overview: "one\ntwo" },
      }),
  });
  const [design] = await designsOf(project);
  const store = (overview) =>
    invoke(session, "update_design", { id: design.id, input: { overview } });
  const overview = page.locator("#design-overview");
  await page.getByRole("list", { name: "Designs" }).getByText("Plan").click();
  await eventually(async () => (await overview.inputValue()) === "one\ntwo", {
    what: "the overview loaded",
  });

  // Untouched, the box takes the newer text when the design is opened again.
  await store("one\ntwo A");
  await page.getByRole("button", { name: "All Designs" }).click();
  await page.getByRole("list", { name: "Designs" }).getByText("Plan").click();
  await eventually(async () => (await overview.inputValue()) === "one\ntwo A", {
    what: "the newer overview shown",
  });

  // Typed over a line that changed elsewhere meanwhile: refused, the typed text stays.
  await overview.fill("one\ntwo B");
  await store("one\ntwo C");
  await toastWhile(page, "changed elsewhere", () => overview.blur());
  assert.equal(await overview.inputValue(), "one\ntwo B");
  assert.equal((await fullOf(design.id)).design.overview, "one\ntwo C");
  await page.close();
});

test("keys typed in a long overview just before a text stored elsewhere arrives are kept", async () => {
  const { page, project } = await openProject(session, {
    section: DESIGNS,
    setup: (p) =>
      invoke(session, "create_design", {
        input: {
          project_id: p.id,
          title: "Plan",
          overview: MANY_LINES.join("\n"),
        },
      }),
  });
  const [design] = await designsOf(project);
  await page.getByRole("list", { name: "Designs" }).getByText("Plan").click();
  const overview = page.locator("#design-overview");
  await typeAsStoredElsewhere(page, overview, (text) =>
    invoke(session, "update_design", {
      id: design.id,
      input: { overview: text },
    }),
  );
  // The box keeps the keys, and leaving it writes them.
  await overview.blur();
  await eventually(
    async () =>
      (await fullOf(design.id)).design.overview.startsWith("line 0abc\n"),
    { what: "the typed keys stored" },
  );
  await page.close();
});
