// Text typed in the page and not stored yet, against every ordinary way of leaving its field:
// what is written when left is written, a card's unsaved edits come back as its draft, a dialog
// holding text outlives shortcuts, and a reload asks first.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  createBlueprint,
  designFull,
  designRow,
  designStep as step,
  invoke,
  openAgain,
  openDesign,
  openProject,
  planningSession,
  rail,
  typeOver,
} from "./planning.mjs";
import { eventually, settled, toastWhile } from "./waits.mjs";
import { seedFunction } from "./exportClient.mjs";

const session = planningSession();

const HOME = "Home";
const BLUEPRINTS = "Blueprints (Ctrl+1)";
const CARDS = "Cards (Ctrl+2)";
const DESIGNS = "Designs (Ctrl+3)";
const CPP = "C++ (Ctrl+4)";

const withBlueprint = async (project, name) => ({
  blueprint: await createBlueprint(session, project, name),
});

async function withFunction(project) {
  const { blueprint } = await withBlueprint(project);
  await seedFunction(
    (name, args) => invoke(session, name, args),
    blueprint.id,
    "OpenDoor",
    ["Print String"],
  );
  return { blueprint };
}

/** The function of `withFunction` open in the workspace. */
async function openFunction(page) {
  const tree = page.getByRole("tree", { name: "Blueprints" });
  const blueprint = tree.getByRole("treeitem", {
    name: "BP_Door",
    exact: true,
  });
  if ((await blueprint.getAttribute("aria-expanded")) !== "true")
    await blueprint.click();
  await tree.getByRole("treeitem", { name: "OpenDoor", exact: true }).click();
}

// ---- the card pane: unsaved edits stay as the card's draft -------------------------------

const CARD_MOVES = [
  {
    move: "opening another card",
    leave: (page) => page.getByRole("article", { name: "Second" }).click(),
  },
  {
    move: "the pane's ✕",
    leave: (page) =>
      page
        .getByRole("complementary", { name: "Card details" })
        .getByLabel("Close details")
        .click(),
  },
  {
    move: "a click on another section",
    leave: async (page) => {
      await rail(page, DESIGNS).click();
      await rail(page, CARDS).click();
    },
  },
  {
    move: "a section shortcut",
    leave: async (page) => {
      await page.keyboard.press("Control+3");
      await page.getByRole("button", { name: "New Design" }).waitFor();
      await page.keyboard.press("Control+2");
    },
  },
];

test("a card's unsaved title and description come back as its draft, however the pane was left", async () => {
  const { page, project } = await openProject(session, {
    section: CARDS,
    setup: async (project) => {
      for (const title of ["First", "Second"])
        await invoke(session, "create_card", {
          input: { project_id: project.id, kind: "note", title, body: "old" },
        });
      return {};
    },
  });
  const pane = page.getByRole("complementary", { name: "Card details" });
  const [first] = (
    await invoke(session, "list_cards", { projectId: project.id })
  ).filter((c) => c.title === "First");

  for (const { move, leave } of CARD_MOVES) {
    const title = `First — ${move} ✓`;
    const body = `Body typed before ${move}\nsecond line 🙂`;
    await page.getByRole("article", { name: "First" }).click();
    await pane.getByLabel("Card title").click();
    await typeOver(page, title);
    await pane.getByLabel("Card description").click();
    await typeOver(page, body);
    await leave(page);

    await page.getByRole("article", { name: "First" }).click();
    assert.equal(await pane.getByLabel("Card title").inputValue(), title, move);
    assert.equal(
      await pane.getByLabel("Card description").inputValue(),
      body,
      move,
    );
    await pane.getByRole("note").getByText("Unsaved changes").waitFor();
    // Nothing is stored until the user saves.
    const stored = await invoke(session, "list_cards", {
      projectId: project.id,
    });
    assert.equal(stored.find((c) => c.id === first.id).title, "First", move);
  }

  await toastWhile(page, "Card saved", () =>
    pane.getByRole("button", { name: "Save" }).click(),
  );
  await pane.getByRole("note").waitFor({ state: "detached" });
  const saved = (
    await invoke(session, "list_cards", { projectId: project.id })
  ).find((c) => c.id === first.id);
  assert.equal(saved.title, `First — ${CARD_MOVES.at(-1).move} ✓`);
  assert.equal(
    saved.body,
    `Body typed before ${CARD_MOVES.at(-1).move}\nsecond line 🙂`,
  );
  await page.close();
});

// ---- fields written when left: every way of leaving writes them -------------------------

const designSetup = async (project) => {
  const design = await invoke(session, "create_design", {
    input: { project_id: project.id, title: "Movement" },
  });
  await invoke(session, "create_design_step", {
    input: { design_id: design.id, title: "Walk" },
  });
  await invoke(session, "create_design_component", {
    input: { design_id: design.id, kind: "variable", name: "Speed" },
  });
  return { design };
};

const fullOf = (design) => designFull(session, design);

// Each field: how the user reaches and focuses it, and where its stored text is read.
const LEFT_FIELDS = [
  {
    field: "a design's overview",
    focus: async (page) => {
      await openDesign(page);
      await page.locator("#design-overview").click();
    },
    stored: async (design) => (await fullOf(design)).design.overview,
  },
  {
    field: "a step's pseudocode",
    focus: async (page) => {
      await openDesign(page);
      await step(page).getByRole("button", { name: "▶ pseudocode" }).click();
      await step(page).getByLabel("Pseudocode").click();
    },
    stored: async (design) => (await fullOf(design)).steps[0].pseudocode,
  },
  {
    field: "a step's instructions",
    focus: async (page) => {
      await openDesign(page);
      // The panel starts open once the step has instructions.
      const toggle = step(page).getByRole("button", { name: "▶ instructions" });
      if (await toggle.count()) await toggle.click();
      await step(page).getByText("click to edit").click();
    },
    stored: async (design) => (await fullOf(design)).steps[0].instructions,
  },
  {
    field: "a component's name",
    focus: async (page) => {
      await openDesign(page);
      await page.getByRole("tab", { name: /^Components/ }).click();
      await page.getByLabel("Component name").click();
    },
    stored: async (design) => (await fullOf(design)).components[0].name,
  },
  {
    field: "the step title box",
    focus: async (page) => {
      await openDesign(page);
      await step(page)
        .getByText(/^(Walk|typed before .*)$/)
        .dblclick();
    },
    stored: async (design) => (await fullOf(design)).steps[0].title,
  },
  {
    field: "the design rename box",
    focus: async (page) => {
      await designRow(page).click({ button: "right" });
      await page.getByRole("menuitem", { name: "✎ Rename" }).click();
    },
    stored: async (design) => (await fullOf(design)).design.title,
  },
];

const SHORTCUTS = ["Control+1", "Control+Tab"];

for (const { field, focus, stored } of LEFT_FIELDS)
  test(`${field} is written when a section shortcut takes it away`, async () => {
    const { page, design } = await openProject(session, {
      section: DESIGNS,
      setup: designSetup,
    });
    for (const key of SHORTCUTS) {
      const text = `typed before ${key} ✓`;
      await focus(page);
      await typeOver(page, text);
      await page.keyboard.press(key);
      assert.equal(
        await rail(page, BLUEPRINTS).getAttribute("aria-current"),
        "page",
      );
      await eventually(async () => (await stored(design)) === text, {
        what: `${field} stored after ${key}`,
      });
      await rail(page, DESIGNS).click();
    }
    await page.close();
  });

// Another application taking the focus: the window's blur, as the browser sends it.
for (const { field, focus, stored } of LEFT_FIELDS)
  test(`${field} is written when the window is left for another application`, async () => {
    const { page, design } = await openProject(session, {
      section: DESIGNS,
      setup: designSetup,
    });
    const text = "typed before leaving the window ✓";
    await focus(page);
    await typeOver(page, text);
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await eventually(async () => (await stored(design)) === text, {
      what: `${field} stored once the window lost the focus`,
    });
    await page.close();
  });

test("a click elsewhere writes the overview, and Escape in a rename box cancels it whatever follows", async () => {
  const { page, design } = await openProject(session, {
    section: DESIGNS,
    setup: designSetup,
  });
  await openDesign(page);
  await page.locator("#design-overview").click();
  await page.keyboard.type("written by a click on Home");
  await rail(page, HOME).click();
  await eventually(
    async () =>
      (await fullOf(design)).design.overview === "written by a click on Home",
    { what: "the overview stored after a click on Home" },
  );

  await rail(page, DESIGNS).click();
  await step(page).getByText("Walk").dblclick();
  await typeOver(page, "Run");
  await page.keyboard.press("Escape");
  await page.getByLabel("Step title").waitFor({ state: "detached" });
  await page.keyboard.press("Control+1");
  await rail(page, DESIGNS).click();
  await step(page).getByText("Walk").waitFor();
  await settled(page);
  assert.equal((await fullOf(design)).steps[0].title, "Walk");
  await page.close();
});

test("an overview refused on leaving is written to its own design once another design replaces it", async () => {
  const { page, design, other } = await openProject(session, {
    section: DESIGNS,
    setup: async (project) => ({
      ...(await designSetup(project)),
      other: await invoke(session, "create_design", {
        input: { project_id: project.id, title: "Combat", overview: "theirs" },
      }),
    }),
  });
  await openDesign(page);
  await page.locator("#design-overview").click();
  await page.keyboard.type("mine ✓");
  await invoke(session, "update_design", {
    id: design.id,
    input: { overview: "changed elsewhere" },
  });
  // Refused: the typed text stays in the box, to replace the other text when left again.
  await toastWhile(page, "changed elsewhere", () =>
    page.locator("#design-overview").blur(),
  );
  await page
    .getByRole("list", { name: "Design titles" })
    .getByText("Combat", { exact: true })
    .click();
  await eventually(
    async () => (await fullOf(design)).design.overview === "mine ✓",
    { what: "the typed overview stored in its own design" },
  );
  await settled(page);
  assert.equal((await fullOf(other)).design.overview, "theirs");
  await page.close();
});

// ---- long texts: the editor's last keys go with the text, however it is left ------------

// Long enough for the editor that hands its text on after a pause in typing.
const LONG = Array.from({ length: 5_001 }, (_, i) => `line ${i}`).join("\n");

const longDesignSetup = async (project) => {
  const design = await invoke(session, "create_design", {
    input: { project_id: project.id, title: "Movement", overview: LONG },
  });
  const step = await invoke(session, "create_design_step", {
    input: { design_id: design.id, title: "Walk" },
  });
  await invoke(session, "update_design_step", {
    id: step.id,
    input: { pseudocode: LONG, instructions: LONG },
  });
  return { design };
};

const LONG_FIELDS = LEFT_FIELDS.filter(({ field }) =>
  [
    "a design's overview",
    "a step's pseudocode",
    "a step's instructions",
  ].includes(field),
);

for (const { field, focus, stored } of LONG_FIELDS)
  test(`${field} of 5,001 lines is written with the keys typed just before a section shortcut`, async () => {
    const { page, design } = await openProject(session, {
      section: DESIGNS,
      setup: longDesignSetup,
    });
    let expected = LONG;
    for (const key of SHORTCUTS) {
      const typed = `${key} ✓ `;
      expected = typed + expected;
      await focus(page);
      await page.keyboard.press("Control+Home");
      await page.keyboard.type(typed);
      await page.keyboard.press(key);
      assert.equal(
        await rail(page, BLUEPRINTS).getAttribute("aria-current"),
        "page",
      );
      await eventually(async () => (await stored(design)) === expected, {
        what: `${field} stored with the keys typed before ${key}`,
      });
      await rail(page, DESIGNS).click();
    }
    await page.close();
  });

test("a card's long description keeps the keys typed just before a section shortcut as its draft, and a reload with them asks first", async () => {
  const { page, project } = await openProject(session, {
    section: CARDS,
    setup: async (project) => {
      await invoke(session, "create_card", {
        input: {
          project_id: project.id,
          kind: "note",
          title: "Long",
          body: LONG,
        },
      });
      return {};
    },
  });
  const pane = page.getByRole("complementary", { name: "Card details" });
  await page.getByRole("article", { name: "Long" }).click();
  await pane.getByLabel("Card description").click();
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("typed ✓ ");
  await page.keyboard.press("Control+1");
  await rail(page, CARDS).click();
  await page.getByRole("article", { name: "Long" }).click();
  await pane.getByRole("note").getByText("Unsaved changes").waitFor();
  await toastWhile(page, "Card saved", () =>
    pane.getByRole("button", { name: "Save" }).click(),
  );
  const [saved] = await invoke(session, "list_cards", {
    projectId: project.id,
  });
  assert.equal(saved.body, `typed ✓ ${LONG}`);

  // Keys not handed on yet are unsaved text too.
  await pane.getByLabel("Card description").click();
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("more ");
  const asked = new Promise((resolve) => {
    page.once("dialog", (d) => {
      resolve(d.type());
      void d.accept();
    });
    page.once("load", () => resolve("reloaded without asking"));
  });
  const [answer] = await Promise.all([asked, page.reload()]);
  assert.equal(answer, "beforeunload");
  await page.close();
});

// ---- dialogs holding typed text outlive shortcuts and quick open -------------------------

const DIALOGS = [
  {
    dialog: "the board's New Card",
    section: CARDS,
    open: (page) => page.getByRole("button", { name: "+ New" }).click(),
    name: "New Card",
    box: "Title",
    key: "Control+1",
  },
  {
    dialog: "the C++ import",
    section: CPP,
    open: (page) =>
      page.getByRole("button", { name: "Import .h file" }).click(),
    name: "Import C++ Class",
    box: "Header content (.h) *",
    key: "Control+1",
  },
  {
    dialog: "Rename",
    section: BLUEPRINTS,
    open: async (page) => {
      await page
        .getByText("BP_Door", { exact: true })
        .click({ button: "right" });
      await page.getByRole("menuitem", { name: "Rename…" }).click();
    },
    name: "Rename Blueprint",
    box: "New name",
    key: "Control+o",
  },
  {
    dialog: "New Function",
    section: BLUEPRINTS,
    open: async (page) => {
      await page
        .getByText("BP_Door", { exact: true })
        .click({ button: "right" });
      await page.getByRole("menuitem", { name: "New function…" }).click();
    },
    name: "New Function",
    box: "Function name",
    key: "Control+o",
  },
  {
    dialog: "New Group",
    section: BLUEPRINTS,
    open: (page) => page.getByTitle("New group").click(),
    name: "New Group",
    box: "Group name",
    key: "Control+o",
  },
  {
    dialog: "Ask AI",
    section: BLUEPRINTS,
    open: async (page) => {
      await page
        .getByText("BP_Door", { exact: true })
        .click({ button: "right" });
      await page.getByRole("menuitem", { name: "Ask AI…" }).click();
    },
    name: "Ask AI",
    box: "Question",
    // The question box keeps its keys from the window; a click on the dialog's ground does not.
    away: (shown) => shown.getByRole("heading", { name: "Ask AI" }).click(),
    key: "Control+o",
    cancel: "Close",
  },
  {
    dialog: "the Apply to UE5",
    section: BLUEPRINTS,
    setup: withFunction,
    open: async (page) => {
      await openFunction(page);
      await page
        .getByRole("region", { name: "Blueprints" })
        .getByRole("button", { name: "Apply to UE5" })
        .click();
    },
    name: "Apply to UE5",
    box: "Function",
    key: "Control+2",
  },
  {
    dialog: "a canvas node's",
    section: BLUEPRINTS,
    setup: withFunction,
    open: async (page) => {
      await openFunction(page);
      await page
        .locator(".react-flow")
        .getByText("Print String")
        .click({ button: "right" });
    },
    name: "Node menu",
    box: (shown) => shown.getByPlaceholder("Ask a question about this node..."),
    // The question box keeps its keys from the window; the menu's mode buttons do not.
    away: (shown) =>
      shown.getByRole("button", { name: "This node only" }).click(),
    key: "Control+2",
    cancel: "Close menu",
  },
];

for (const {
  dialog,
  section,
  setup = withBlueprint,
  open,
  name,
  box,
  away,
  key,
  cancel = "Cancel",
} of DIALOGS)
  test(`${dialog} dialog holding typed text stays open under ${key}`, async () => {
    const { page } = await openProject(session, { section, setup });
    await open(page);
    const shown = page.getByRole("dialog", { name });
    const field = typeof box === "string" ? shown.getByLabel(box) : box(shown);
    await field.click();
    await typeOver(page, "half typed ✓");
    if (away) await away(shown);
    await page.keyboard.press(key);
    // The shortcut's own signs, had it acted: another section, or the palette.
    assert.equal(
      await rail(page, section).getAttribute("aria-current"),
      "page",
    );
    assert.equal(await field.inputValue(), "half typed ✓");
    assert.equal(
      await page.getByRole("dialog", { name: "Quick open" }).count(),
      0,
    );
    // Cancel stays the user's way out.
    await shown.getByRole("button", { name: cancel }).click();
    await shown.waitFor({ state: "detached" });
    await page.close();
  });

/** A press beside the dialog: on its dimmed backdrop, or on the canvas beside a node's menu. */
async function clickBeside(page, shown) {
  const box = await shown.boundingBox();
  await page.mouse.click(box.x > 700 ? 400 : 1250, 400);
}

for (const {
  dialog,
  section,
  setup = withBlueprint,
  open,
  name,
  box,
  away,
  cancel = "Cancel",
} of DIALOGS)
  test(`${dialog} dialog holding typed text stays open after a click outside it`, async () => {
    const { page } = await openProject(session, { section, setup });
    await open(page);
    const shown = page.getByRole("dialog", { name });
    const field = typeof box === "string" ? shown.getByLabel(box) : box(shown);
    await field.click();
    await typeOver(page, "half typed ✓");
    if (away) await away(shown);
    await clickBeside(page, shown);
    assert.equal(await field.inputValue(), "half typed ✓");
    await shown.getByRole("button", { name: cancel }).click();
    await shown.waitFor({ state: "detached" });
    // Without typed text, the click outside closes it as before (the C++ import never did).
    if (dialog === "the C++ import") return page.close();
    await open(page);
    await shown.waitFor();
    await clickBeside(page, shown);
    await shown.waitFor({ state: "detached" });
    await page.close();
  });

test("the title bar's buttons work over a dialog holding typed text, which they leave open", async () => {
  const { page } = await openProject(session, {
    section: BLUEPRINTS,
    setup: withBlueprint,
  });
  await page.getByTitle("New group").click();
  const shown = page.getByRole("dialog", { name: "New Group" });
  await shown.getByLabel("Group name").click();
  await page.keyboard.type("half a group ✓");
  const titleBar = page.getByRole("banner");
  // In a browser the window's operations do nothing; the clicks reach them all the same.
  for (const name of ["Minimize", "Maximize", "Close"])
    await titleBar
      .getByRole("button", { name, exact: true })
      .click({ timeout: 5_000 });
  assert.equal(
    await shown.getByLabel("Group name").inputValue(),
    "half a group ✓",
  );
  await page.close();
});

// ---- the Import BGL panel ----------------------------------------------------------------

const BGL = '# BGL v2.0\n[E] FEntry "Open Door"\n  out exec "then"';

test("Escape in the Import BGL box stays in the box, and leaving the section keeps the panel's text", async () => {
  const { page } = await openProject(session, {
    section: BLUEPRINTS,
    setup: withBlueprint,
  });
  await page
    .getByRole("toolbar", { name: "Canvas toolbar" })
    .getByRole("button", { name: "Import BGL", exact: true })
    .click();
  const panel = page.getByRole("dialog", { name: "Import BGL" });
  await panel.getByLabel("Text to import").click();
  await page.keyboard.type(BGL);
  await page.keyboard.press("Escape");
  assert.equal(await panel.getByLabel("Text to import").inputValue(), BGL);

  await page.keyboard.press("Control+2");
  await panel.waitFor({ state: "detached" });
  await rail(page, BLUEPRINTS).click();
  assert.equal(await panel.getByLabel("Text to import").inputValue(), BGL);
  assert.equal(
    await panel.getByLabel("Function name").inputValue(),
    "Open Door",
  );
  await page.close();
});

// ---- half-typed names: the New Design form and the New Blueprint box ---------------------

test("half-typed names survive a click on Home and a project switch", async () => {
  const { page, project, other } = await openProject(session, {
    section: DESIGNS,
    setup: async () => ({
      other: await invoke(session, "create_project", {
        input: { name: "Other", directory: `/tmp/Other-${Date.now()}` },
      }),
    }),
  });
  const projects = page.getByRole("list", { name: "Projects" });
  const title = page.getByRole("textbox", { name: "Design title" });
  const gdd = page.getByRole("button", { name: "🎮 Game Design Document" });
  await page.getByRole("button", { name: "New Design" }).click();
  await title.click();
  await page.keyboard.type("Half a design ✓");
  await gdd.click();

  await rail(page, HOME).click();
  await rail(page, DESIGNS).click();
  assert.equal(await title.inputValue(), "Half a design ✓");
  assert.equal(await gdd.getAttribute("aria-pressed"), "true");
  await projects.getByText(other.name, { exact: true }).click();
  assert.equal(await title.inputValue(), "Half a design ✓");
  assert.equal(await gdd.getAttribute("aria-pressed"), "true");

  await rail(page, BLUEPRINTS).click();
  await page.getByTitle("New blueprint folder").click();
  const blueprintBox = page.getByRole("textbox", { name: "Blueprint name…" });
  await blueprintBox.click();
  await page.keyboard.type("BP_Half");
  await rail(page, HOME).click();
  await rail(page, BLUEPRINTS).click();
  assert.equal(await blueprintBox.inputValue(), "BP_Half");
  await projects.getByText(project.name, { exact: true }).click();
  assert.equal(await blueprintBox.inputValue(), "BP_Half");
  await page.close();
});

// ---- a reload, and the chat input ---------------------------------------------------------

test("a reload with typed text not stored asks first; the chat input survives its panel", async () => {
  const { page } = await openProject(session, { section: CARDS });
  await page.getByRole("button", { name: "AI Chat", exact: true }).click();
  const chat = page.getByRole("complementary", { name: "AI Chat" });
  await chat.getByRole("textbox", { name: "Message" }).click();
  await page.keyboard.type("a question kept ✓");
  await chat.getByLabel("Close chat").click();
  await chat.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "AI Chat", exact: true }).click();
  assert.equal(
    await chat.getByRole("textbox", { name: "Message" }).inputValue(),
    "a question kept ✓",
  );

  await page.getByRole("button", { name: "+ New" }).click();
  const dialog = page.getByRole("dialog", { name: "New Card" });
  await dialog.getByLabel("Title").click();
  await page.keyboard.type("Not created yet");
  const asked = new Promise((resolve) => {
    page.once("dialog", (d) => {
      resolve(d.type());
      void d.accept();
    });
    page.once("load", () => resolve("reloaded without asking"));
  });
  const [answer] = await Promise.all([asked, page.reload()]);
  assert.equal(answer, "beforeunload");
  await page.close();
});

// ---- a card's fields changed in another tab ----------------------------------------------

const CARD_FIELDS = [
  {
    field: "title",
    change: (pane, value) => pane.getByLabel("Card title").fill(value),
    mine: "Title from tab 1",
    theirs: "Title from tab 2",
    stored: (card) => card.title,
  },
  {
    field: "type",
    change: (pane, value) =>
      pane
        .getByRole("group", { name: "Kind" })
        .getByRole("button", { name: value })
        .click(),
    mine: "Bug",
    theirs: "Feature",
    stored: (card) => ({ bug: "Bug", feature: "Feature" })[card.kind],
  },
  {
    field: "link",
    change: (pane, value) => pane.getByLabel("Blueprint").selectOption(value),
    mine: "BP_Door",
    theirs: "BP_Gate",
    stored: (card, blueprints) =>
      blueprints.find((b) => b.id === card.blueprint_id)?.name,
  },
];

for (const { field, change, mine, theirs, stored } of CARD_FIELDS)
  test(`a card's ${field} changed in another tab is not replaced unseen by a save`, async () => {
    const { page, project } = await openProject(session, {
      section: CARDS,
      setup: async (project) => {
        for (const name of ["BP_Door", "BP_Gate"])
          await withBlueprint(project, name);
        await invoke(session, "create_card", {
          input: { project_id: project.id, kind: "note", title: "Shared" },
        });
        return {};
      },
    });
    const other = await openAgain(session, project, CARDS);
    const storedNow = async () => {
      const [card] = await invoke(session, "list_cards", {
        projectId: project.id,
      });
      const blueprints = await invoke(session, "list_blueprints", {
        projectId: project.id,
      });
      return stored(card, blueprints);
    };
    const open = async (tab) => {
      await tab.getByRole("article", { name: /^(Shared|Title from)/ }).click();
      return tab.getByRole("complementary", { name: "Card details" });
    };
    const save = (tab) =>
      tab
        .getByRole("complementary", { name: "Card details" })
        .getByRole("button", { name: "Save" })
        .click();

    const pane = await open(page);
    await change(pane, mine);
    await change(await open(other), theirs);
    await toastWhile(other, "Card saved", () => save(other));

    await toastWhile(
      page,
      `Card not saved: its ${field} was changed elsewhere since you opened it.`,
      () => save(page),
    );
    assert.equal(await storedNow(), theirs);
    await pane.getByRole("note").getByText("Unsaved changes").waitFor();
    // Saved again, knowingly, it replaces the other change.
    await toastWhile(page, "Card saved", () => save(page));
    assert.equal(await storedNow(), mine);
    await other.close();
    await page.close();
  });

// ---- a reload warns exactly when typed text is unsaved -----------------------------------

/** Whether a reload asks first; an asked reload is let go on. */
async function reloadAsks(page) {
  const asked = new Promise((resolve) => {
    page.once("dialog", (d) => {
      resolve(true);
      void d.accept();
    });
    page.once("load", () => resolve(false));
  });
  const [answer] = await Promise.all([asked, page.reload()]);
  return answer;
}

const RELOADS = [
  {
    what: "a message typed in the AI chat",
    asks: true,
    type: async (page) => {
      await page.getByRole("button", { name: "AI Chat", exact: true }).click();
      await page
        .getByRole("complementary", { name: "AI Chat" })
        .getByRole("textbox", { name: "Message" })
        .fill("a question ✓");
    },
  },
  {
    what: "a key typed in Settings → AI",
    asks: true,
    type: async (page) => {
      await page.getByRole("button", { name: "Settings", exact: true }).click();
      await page.getByRole("tab", { name: "AI" }).click();
      await page.getByLabel("API Key").fill("sk-ant-typed");
    },
  },
  {
    what: "a card title saved with blanks at its end",
    asks: false,
    type: async (page) => {
      await page.getByRole("article", { name: "Card A" }).click();
      const pane = page.getByRole("complementary", { name: "Card details" });
      await pane.getByLabel("Card title").fill("Card A  ");
      await pane.getByLabel("Card title").fill("Card B  ");
      await toastWhile(page, "Card saved", () =>
        pane.getByRole("button", { name: "Save" }).click(),
      );
      assert.equal(await pane.getByLabel("Card title").inputValue(), "Card B");
    },
  },
  {
    what: "a draft of a card deleted in another tab",
    asks: false,
    type: async (page, project) => {
      await page.getByRole("article", { name: "Card A" }).click();
      const pane = page.getByRole("complementary", { name: "Card details" });
      await pane.getByLabel("Card title").fill("Card A, changed");
      await pane.getByLabel("Close details").click();
      const [card] = await invoke(session, "list_cards", {
        projectId: project.id,
      });
      await invoke(session, "delete_card", { id: card.id });
      // The board learns of it as it loads the list again.
      await rail(page, DESIGNS).click();
      await rail(page, CARDS).click();
      await page
        .getByRole("article", { name: "Card A" })
        .waitFor({ state: "detached" });
    },
  },
  {
    what: "a draft of a design deleted in another tab",
    asks: false,
    type: async (page, project, design) => {
      await rail(page, DESIGNS).click();
      await openDesign(page);
      await page.locator("#design-overview").click();
      await page.keyboard.type("an overview not stored");
      await invoke(session, "delete_design", { id: design.id });
      // Left, the overview finds its design gone; the list loads again as the editor closes.
      await toastWhile(page, "it no longer exists", () =>
        page.getByRole("button", { name: "All Designs" }).click(),
      );
      await page.getByText("No designs yet.").waitFor();
    },
  },
];

for (const { what, asks, type } of RELOADS)
  test(`a reload ${asks ? "asks first" : "goes on"} after ${what}`, async () => {
    const { page, project, design } = await openProject(session, {
      section: CARDS,
      setup: async (project) => {
        await invoke(session, "create_card", {
          input: { project_id: project.id, kind: "note", title: "Card A" },
        });
        return designSetup(project);
      },
    });
    await type(page, project, design);
    assert.equal(await reloadAsks(page), asks);
    await page.close();
  });

// ---- keys typed right before a move ------------------------------------------------------

test("keys typed right after Ctrl+O go into the palette, and the box left keeps its own", async () => {
  const { page, design } = await openProject(session, {
    section: DESIGNS,
    setup: designSetup,
  });
  await openDesign(page);
  await page.locator("#design-overview").click();
  await typeOver(page, "overview ✓");
  await page.keyboard.press("Control+o");
  await page.keyboard.type("Wal");
  const palette = page.getByRole("dialog", { name: "Quick open" });
  assert.equal(await palette.getByRole("textbox").inputValue(), "Wal");
  await eventually(
    async () => (await fullOf(design)).design.overview === "overview ✓",
    { what: "the overview stored as left" },
  );
  await page.close();
});

// ---- a paste that makes a text long ------------------------------------------------------

test("a paste that makes a card's description long moves it to the long-text editor at once", async () => {
  const { page, project } = await openProject(session, {
    section: CARDS,
    setup: async (project) => {
      await invoke(session, "create_card", {
        input: { project_id: project.id, kind: "note", title: "Card A" },
      });
      return {};
    },
  });
  await page.getByRole("article", { name: "Card A" }).click();
  const pane = page.getByRole("complementary", { name: "Card details" });
  await pane.getByLabel("Card description").click();
  await page.keyboard.type("before ");
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.evaluate((text) => navigator.clipboard.writeText(text), LONG);
  await page.keyboard.press("Control+v");
  await pane.locator(".cm-editor").waitFor({ timeout: 5_000 });
  // The caret stays where the paste ended.
  await page.keyboard.type(" after");
  await toastWhile(page, "Card saved", () =>
    pane.getByRole("button", { name: "Save" }).click(),
  );
  const [saved] = await invoke(session, "list_cards", {
    projectId: project.id,
  });
  assert.equal(saved.body, `before ${LONG} after`);
  await page.close();
});
