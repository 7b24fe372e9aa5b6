// Leaving a box, a dialog or the page itself loses nothing typed and moves no key: the stored
// provider key under every way of leaving the Settings drawer, the boxes a page is left with by
// "Leave" at the reload warning, and the keys that close or pass over a dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  createBlueprint,
  designFull,
  designStep as step,
  invoke,
  openDesign,
  openProject,
  planningSession,
  rail,
  typeOver,
} from "./planning.mjs";
import { eventually, settled } from "./waits.mjs";

const session = planningSession();

const BLUEPRINTS = "Blueprints (Ctrl+1)";
const CARDS = "Cards (Ctrl+2)";
const DESIGNS = "Designs (Ctrl+3)";

// ---- the provider key: every way of leaving the drawer writes the key typed ---------------

const drawer = (page) => page.getByRole("dialog", { name: "Settings" });

const KEY_LEAVINGS = [
  {
    how: "the drawer's General tab",
    leave: (page) => drawer(page).getByRole("tab", { name: "General" }).click(),
  },
  {
    how: "the drawer's Server tab",
    leave: (page) => drawer(page).getByRole("tab", { name: "Server" }).click(),
  },
  {
    how: "another provider",
    leave: (page) =>
      drawer(page).getByRole("radio", { name: "OpenAI", exact: true }).click(),
  },
  {
    how: "a click beside the drawer",
    leave: (page) => page.mouse.click(300, 400),
  },
  {
    how: "the drawer's ✕",
    leave: (page) => drawer(page).getByLabel("Close settings").click(),
  },
  { how: "Escape", leave: (page) => page.keyboard.press("Escape") },
];

const storedKey = () => invoke(session, "load_api_key", { provider: "Claude" });

test("a key typed over the stored one is written however the drawer is left, and none is removed", async () => {
  const { page } = await openProject(session);
  for (const [i, { how, leave }] of KEY_LEAVINGS.entries()) {
    const stored = `sk-ant-stored-${i}`;
    const typed = `sk-ant-typed-${i}`;
    await invoke(session, "save_api_key", { provider: "Claude", key: stored });
    if (!(await drawer(page).isVisible()))
      await page.getByRole("button", { name: "Settings", exact: true }).click();
    await drawer(page).getByRole("tab", { name: "General" }).click();
    await drawer(page).getByRole("tab", { name: "AI" }).click();
    await drawer(page)
      .getByRole("radio", { name: "Claude", exact: true })
      .click();
    const field = drawer(page).getByLabel("API Key");
    await eventually(async () => (await field.inputValue()) === stored, {
      what: `the stored key shown before ${how}`,
    });
    await field.click();
    await typeOver(page, typed);
    await leave(page);
    await eventually(async () => (await storedKey()) === typed, {
      what: `the typed key stored after ${how}`,
    });
  }
  await settled(page);
  assert.equal(await storedKey(), `sk-ant-typed-${KEY_LEAVINGS.length - 1}`);
  await page.close();
});

// ---- "Leave" at the reload warning: what could not be written is written at the next visit --

const designSetup = async (project) => {
  const design = await invoke(session, "create_design", {
    input: { project_id: project.id, title: "Movement", overview: "old" },
  });
  await invoke(session, "create_design_step", {
    input: { design_id: design.id, title: "Walk" },
  });
  return { design };
};

async function openDesignSection(page) {
  await rail(page, DESIGNS).click();
  await openDesign(page);
}

const fullOf = (design) => designFull(session, design);

const PAGE_FIELDS = {
  overview: {
    command: "update_design",
    focus: (page) => page.locator("#design-overview").click(),
    stored: async (design) => (await fullOf(design)).design.overview,
  },
  pseudocode: {
    command: "update_design_step",
    focus: async (page) => {
      await step(page).getByRole("button", { name: "▶ pseudocode" }).click();
      await step(page).getByLabel("Pseudocode").click();
    },
    stored: async (design) => (await fullOf(design)).steps[0].pseudocode,
  },
  instructions: {
    command: "update_design_step",
    focus: async (page) => {
      await step(page).getByRole("button", { name: "▶ instructions" }).click();
      await step(page).getByText("click to edit").click();
    },
    stored: async (design) => (await fullOf(design)).steps[0].instructions,
  },
};

/** The project opened in a page of a browser context of the test's own, with its storage. */
async function openInContext(context, project) {
  const page = await context.newPage();
  await page.goto(session.program.url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(project.name, { exact: true })
    .click();
  return page;
}

// Each way the page goes, once the user lets it go at the warning; it answers the page the user
// is on afterwards.
const PAGE_LEAVINGS = {
  "a reload": async (page) => {
    await page.reload();
    return page;
  },
  "the browser's back": async (page) => {
    await page.goBack();
    return page;
  },
  "closing the tab": async (page, project) => {
    await page.close({ runBeforeUnload: true });
    await page.waitForEvent("close");
    return openInContext(page.context(), project);
  },
};

const LEFT_PAGES = [
  { field: "instructions", leaving: "a reload" },
  { field: "instructions", leaving: "the browser's back" },
  { field: "pseudocode", leaving: "closing the tab" },
  { field: "overview", leaving: "closing the tab" },
];

for (const { field, leaving } of LEFT_PAGES)
  test(`a step's or design's ${field} whose write cannot finish before ${leaving} is written at the next visit`, async () => {
    const project = await invoke(session, "create_project", {
      input: {
        name: `Left ${field} ${leaving}`,
        directory: `/tmp/left-${Date.now()}`,
      },
    });
    const { design } = await designSetup(project);
    const context = await session.browser.newContext({
      viewport: { width: 1280, height: 800 },
    });
    let page = await openInContext(context, project);
    // The page the user came from is the program's too; the design is typed into on the next.
    if (leaving === "the browser's back") {
      await page.goto(session.program.url.replace("/#", "/?again#"));
      await page
        .getByRole("list", { name: "Projects" })
        .getByText(project.name, { exact: true })
        .click();
    }
    const { command, focus, stored } = PAGE_FIELDS[field];
    await openDesignSection(page);
    await focus(page);
    const text = `${field} typed before ${leaving} ✓`;
    await typeOver(page, text);
    // The write the warning starts never finishes while this page is there: the worker that
    // writes texts gets no answer to it.
    const [writer] = page.workers();
    await writer.evaluate((command) => {
      const answered = fetch;
      self.fetch = (url, init) =>
        String(url).includes(`/ipc/${command}`)
          ? new Promise(() => {})
          : answered(url, init);
    }, command);
    const warned = new Promise((resolve) => {
      page.once("dialog", async (dialog) => {
        resolve(dialog.type());
        await dialog.accept();
      });
    });
    const [answer, next] = await Promise.all([
      warned,
      PAGE_LEAVINGS[leaving](page, project),
    ]);
    assert.equal(answer, "beforeunload");
    await eventually(async () => (await stored(design)) === text, {
      what: `the ${field} written at the visit after ${leaving}`,
    });
    await next.close();
  });

// ---- dialogs and the keys that close them or pass over them -------------------------------

const withBlueprint = async (project) => ({
  blueprint: await createBlueprint(session, project),
});

const NEW_CARDS = [
  {
    opened: "from a Blueprint's Add note…",
    section: BLUEPRINTS,
    open: async (page) => {
      await page
        .getByText("BP_Door", { exact: true })
        .click({ button: "right" });
      await page.getByRole("menuitem", { name: "Add note…" }).click();
    },
  },
  {
    opened: "from the board's + New",
    section: CARDS,
    open: (page) => page.getByRole("button", { name: "+ New" }).click(),
  },
];

for (const { opened, section, open } of NEW_CARDS)
  test(`Escape closes the New Card dialog opened ${opened}, and keeps it open with typed text`, async () => {
    const { page } = await openProject(session, {
      section,
      setup: withBlueprint,
    });
    const dialog = page.getByRole("dialog", { name: "New Card" });
    await open(page);
    await dialog.getByLabel("Title").waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    // Escape with the focus off the title box too.
    await open(page);
    await dialog.getByRole("button", { name: "Bug" }).click();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    // A stray Escape does not drop typed text; Cancel ends it.
    await open(page);
    await dialog.getByLabel("Title").fill("Half typed ✓");
    await page.keyboard.press("Escape");
    await settled(page);
    assert.equal(await dialog.getByLabel("Title").inputValue(), "Half typed ✓");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.close();
  });

const OPEN_DIALOGS = [
  {
    dialog: "Rename Blueprint",
    section: BLUEPRINTS,
    open: async (page) => {
      await page
        .getByText("BP_Door", { exact: true })
        .click({ button: "right" });
      await page.getByRole("menuitem", { name: "Rename…" }).click();
    },
  },
  {
    dialog: "Delete Blueprint?",
    section: BLUEPRINTS,
    open: async (page) => {
      await page
        .getByText("BP_Door", { exact: true })
        .click({ button: "right" });
      await page.getByRole("menuitem", { name: "Delete…" }).click();
    },
  },
  {
    dialog: "New Card",
    section: CARDS,
    open: (page) => page.getByRole("button", { name: "+ New" }).click(),
  },
];

for (const { dialog, section, open } of OPEN_DIALOGS)
  test(`Ctrl+O is not taken while the ${dialog} dialog is open, and opens the palette once it is closed`, async () => {
    const { page } = await openProject(session, {
      section,
      setup: withBlueprint,
    });
    await open(page);
    const shown = page.getByRole("dialog", { name: dialog });
    await shown.waitFor();
    await page.keyboard.press("Control+o");
    const palette = page.getByRole("dialog", { name: "Quick open" });
    await settled(page);
    assert.equal(await palette.count(), 0);
    assert.equal(await shown.count(), 1);

    await shown.getByRole("button", { name: "Cancel" }).click();
    await shown.waitFor({ state: "detached" });
    await page.keyboard.press("Control+o");
    await page.keyboard.type("BP_D");
    assert.equal(await palette.getByRole("textbox").inputValue(), "BP_D");
    await page.close();
  });
