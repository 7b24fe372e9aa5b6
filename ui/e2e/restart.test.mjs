// A tab left open while the program starts again on the same data: the old address is refused,
// and nothing typed in the tab is lost. The notice shows above the views, which keep their text;
// the new address pasted into the tab is taken up in place, and a save then stores the text.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { rail } from "./planning.mjs";
import { launchBrowser, startProgram } from "./program.mjs";
import { command } from "./sidebarClient.mjs";
import { eventually, toastWhile } from "./waits.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
afterEach(async () => {
  for (const context of browser.contexts()) await context.close();
});
after(() => browser.close());

const CARDS = "Cards (Ctrl+2)";
const DESIGNS = "Designs (Ctrl+3)";
const NOTICE = "This address is from an earlier start of Wirevane";
const REFUSED_DOT = "This page's address is from an earlier start of Wirevane";
// The long text goes through the long-text editor and is saved away from the page's thread.
const LONG_BODY = Array.from(
  { length: 4_000 },
  (_, i) => `line ${i} of a long description ✓`,
).join("\n");
const LONG_SAVE_LIMIT_MS = 120_000;

const notice = (page) => page.getByRole("alert").getByText(NOTICE);

/**
 * A program with a project, its page open on the project, and `restart`, which starts the
 * program again on the same data; `stop` ends whichever runs.
 */
async function programWithPage(setup) {
  const first = await startProgram();
  const running = { program: first, stopped: false };
  const project = await command(first, "create_project", {
    input: { name: "Kept", directory: "Kept" },
  });
  const made = await setup(first, project);
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  await context.route("**/version.json", (route) => route.abort());
  const page = await context.newPage();
  await page.goto(first.url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText("Kept", { exact: true })
    .click();
  return {
    page,
    project,
    ...made,
    program: () => running.program,
    async restart() {
      await running.program.stop({ keepHome: true });
      running.stopped = true;
      running.program = await startProgram({ home: first.home });
      running.stopped = false;
    },
    /** The new address pasted into the tab: only what follows "#" changes. */
    async pasteAddress() {
      await page.goto(running.program.url);
      await notice(page).waitFor({ state: "detached" });
    },
    async stop() {
      if (!running.stopped) await running.program.stop();
      else rmSync(first.home, { recursive: true, force: true });
    },
  };
}

async function withCard(body) {
  return programWithPage(async (program, project) => ({
    card: await command(program, "create_card", {
      input: { project_id: project.id, kind: "note", title: "Kept card", body },
    }),
  }));
}

const cardPane = (page) =>
  page.getByRole("complementary", { name: "Card details" });

async function openCardAtEnd(page) {
  await rail(page, CARDS).click();
  await page.getByRole("article", { name: "Kept card" }).click();
  await cardPane(page).getByLabel("Card description").click();
  await page.keyboard.press("Control+End");
}

const storedBody = async (run) => {
  const cards = await command(run.program(), "list_cards", {
    projectId: run.project.id,
  });
  return cards.find((c) => c.id === run.card.id).body;
};

async function saveCard(page) {
  await toastWhile(
    page,
    "Card saved",
    () => cardPane(page).getByRole("button", { name: "Save" }).click(),
    { timeout: LONG_SAVE_LIMIT_MS },
  );
}

const BODIES = [
  { name: "a short description", body: "stored" },
  { name: "a description of over 100,000 characters", body: LONG_BODY },
];

for (const { name, body } of BODIES) {
  test(`${name} typed across a restart: the refused save says why, the pane keeps the text, and a save after the new address stores it`, async () => {
    assert.ok(body === "stored" || body.length >= 100_000);
    const run = await withCard(body);
    try {
      const { page } = run;
      await openCardAtEnd(page);
      await page.keyboard.type(" typed before ✓");
      await run.restart();
      await page.keyboard.type(" and after 🙂");
      await cardPane(page).getByRole("button", { name: "Save" }).click();
      await notice(page).waitFor({ timeout: LONG_SAVE_LIMIT_MS });
      // The rail's dot says why no answer comes, until the new address is in.
      await page.getByRole("status", { name: REFUSED_DOT }).waitFor();
      // The pane is still there, holding the text.
      await cardPane(page)
        .getByRole("note")
        .getByText("Unsaved changes")
        .waitFor();

      await run.pasteAddress();
      await page.getByTitle("Wirevane answers").waitFor();
      await saveCard(page);
      assert.equal(
        await storedBody(run),
        `${body} typed before ✓ and after 🙂`,
      );
    } finally {
      await run.stop();
    }
  });
}

// Each field: its record, how it is reached with its stored text focused at the end, where its
// stored text is read, and how its text is stored once it is reached again.
const FIELDS = [
  {
    field: "a card's description",
    make: () => withCard("stored"),
    reach: openCardAtEnd,
    box: (page) => cardPane(page).getByLabel("Card description"),
    stored: storedBody,
    save: saveCard,
  },
  {
    field: "a design's overview",
    make: () =>
      programWithPage(async (program, project) => ({
        design: await command(program, "create_design", {
          input: {
            project_id: project.id,
            title: "Kept design",
            overview: "stored",
          },
        }),
      })),
    reach: async (page) => {
      await rail(page, DESIGNS).click();
      const back = page.getByRole("button", { name: "All Designs" });
      const row = page
        .getByRole("list", { name: "Designs" })
        .getByText("Kept design");
      await back.or(row).first().waitFor();
      if (await row.isVisible()) await row.click();
      await page.locator("#design-overview").click();
      await page.keyboard.press("Control+End");
    },
    box: (page) => page.locator("#design-overview"),
    stored: async (run) =>
      (
        await command(run.program(), "get_design_full", {
          id: run.design.id,
        })
      ).design.overview,
    // Written when left.
    save: async (page) => {
      await page.locator("#design-overview").click();
      await page.locator("#design-overview").blur();
    },
  },
];

for (const { field, make, reach, box, stored, save } of FIELDS) {
  test(`${field} typed before a restart survives a click on Home and the new address, and is stored by a save`, async () => {
    const run = await make();
    try {
      const { page } = run;
      await reach(page);
      await page.keyboard.type(" typed ✓");
      await run.restart();
      await page.getByTitle("Home", { exact: true }).click();
      await notice(page).waitFor();

      await run.pasteAddress();
      await reach(page);
      assert.equal(await box(page).inputValue(), "stored typed ✓");
      await save(page);
      await eventually(async () => (await stored(run)) === "stored typed ✓", {
        what: `${field} stored`,
      });
    } finally {
      await run.stop();
    }
  });
}

// How the overview is left while the program is stopped, and how it is seen again after.
const overviewLeavings = [
  {
    how: "by a click beside it, the box still shown",
    leave: (page) => page.getByRole("heading", { name: "Kept design" }).click(),
    back: async () => {},
  },
  {
    how: "for Home, the box opened again after",
    leave: (page) => rail(page, "Home").click(),
    // The section opens again on the design it showed.
    back: async (page) => {
      await rail(page, DESIGNS).click();
      await page.locator("#design-overview").waitFor();
    },
  },
];

const withKeptDesign = async (program, project) => ({
  design: await command(program, "create_design", {
    input: { project_id: project.id, title: "Kept design", overview: "" },
  }),
});

const openKeptDesign = async (page) => {
  await rail(page, DESIGNS).click();
  await page
    .getByRole("list", { name: "Designs" })
    .getByText("Kept design")
    .click();
};

for (const { how, leave, back } of overviewLeavings)
  test(`an overview left ${how} while the program was stopped is written once the new address is in`, async () => {
    const run = await programWithPage(withKeptDesign);
    try {
      const { page } = run;
      await openKeptDesign(page);
      const overview = page.locator("#design-overview");
      await overview.click();
      await page.keyboard.type("typed while stopped ✓");
      await run.restart();
      // Left while the program was stopped: its write fails, and the text is kept.
      await leave(page);
      await notice(page).waitFor();
      await run.pasteAddress();
      await back(page);
      await eventually(
        async () =>
          (
            await command(run.program(), "get_design_full", {
              id: run.design.id,
            })
          ).design.overview === "typed while stopped ✓",
        { what: "the kept overview written with no further leaving" },
      );
      assert.equal(await overview.inputValue(), "typed while stopped ✓");
    } finally {
      await run.stop();
    }
  });

// Left while the program was stopped and not seen again: written where the user is once it
// answers, and read so by another tab.
test("an overview left for Cards while the program was stopped is written once the new address is in, its design not opened again", async () => {
  const run = await programWithPage(withKeptDesign);
  try {
    const { page } = run;
    await openKeptDesign(page);
    await page.locator("#design-overview").click();
    await page.keyboard.type("typed while stopped ✓");
    await run.restart();
    await page.keyboard.press("Control+2");
    await notice(page).waitFor();
    await run.pasteAddress();
    await eventually(
      async () =>
        (
          await command(run.program(), "get_design_full", {
            id: run.design.id,
          })
        ).design.overview === "typed while stopped ✓",
      { what: "the kept overview written from the Cards section" },
    );
    assert.equal(await rail(page, CARDS).getAttribute("aria-current"), "page");
    const other = await page.context().newPage();
    await other.goto(run.program().url);
    await other
      .getByRole("list", { name: "Projects" })
      .getByText("Kept", { exact: true })
      .click();
    // The section may open on the design it showed last.
    await rail(other, DESIGNS).click();
    const overview = other.locator("#design-overview");
    const row = other
      .getByRole("list", { name: "Designs" })
      .getByText("Kept design");
    await overview.or(row).first().waitFor();
    if (await row.isVisible()) await row.click();
    await eventually(
      async () => (await overview.inputValue()) === "typed while stopped ✓",
      { what: "another tab reading the written overview" },
    );
  } finally {
    await run.stop();
  }
});
