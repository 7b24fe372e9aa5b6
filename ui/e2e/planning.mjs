// What the planning tests share: a command call over the browser host, as the page makes it,
// a page opened on a fresh project, and the waits and menu steps they repeat.
import { programPerFile, reusedPage } from "./program.mjs";
import { watchCalls } from "./waits.mjs";

export function planningSession() {
  return programPerFile();
}

export async function invoke(session, name, args = {}) {
  const url = new URL(session.program.url);
  const token = /token=([0-9a-f]{64})/.exec(url.hash)[1];
  const response = await fetch(
    `${url.origin}/ipc/${encodeURIComponent(name)}`,
    {
      method: "POST",
      headers: {
        Authorization: `Bearer ${token}`,
        "Content-Type": "application/json",
      },
      body: JSON.stringify(args),
    },
  );
  const body = await response.json();
  if (response.status !== 200) throw new Error(`${name}: ${body}`);
  return body;
}

/** A Blueprint made in the project through its command, with no class and no editor path. */
export const createBlueprint = (session, project, name = "BP_Door") =>
  invoke(session, "create_blueprint", {
    input: { project_id: project.id, name, bp_class: null, ue_path: null },
  });

let projectCount = 0;

/** A page on the program whose back-end calls are counted. */
async function newPage(session) {
  const page = await reusedPage(session, { width: 1280, height: 800 });
  await watchCalls(page);
  await page.goto(session.program.url);
  return page;
}

/** A new project made through its command, opened in a new page in the given rail section. */
export async function openProject(session, { section, setup } = {}) {
  projectCount += 1;
  const name = `Plan${projectCount}`;
  const project = await invoke(session, "create_project", {
    input: { name, directory: `/tmp/${name}-${Date.now()}` },
  });
  const extra = setup ? await setup(project) : {};
  const page = await newPage(session);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(name, { exact: true })
    .click();
  if (section)
    await page.getByRole("button", { name: section }).first().click();
  return { page, project, ...extra };
}

/**
 * Makes every call of the command fail with the given error text, as the back end answers: with
 * the mark of its answers, which tells them from another program's.
 */
export function failCommand(page, name, text = "disk I/O error") {
  return page.route(`**/ipc/${name}`, (route) =>
    route.fulfill({
      status: 400,
      contentType: "application/json",
      headers: { "X-Wirevane": "1" },
      body: JSON.stringify(text),
    }),
  );
}

/** A second page on the same program, opened on the project in the given rail section. */
export async function openAgain(session, project, section) {
  const page = await newPage(session);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(project.name, { exact: true })
    .click();
  await page.getByRole("button", { name: section }).first().click();
  return page;
}

/** Deletes an item through its context menu and confirms the "Delete <kind>?" dialog. */
export async function deleteByMenu(page, target, kind) {
  await target.click({ button: "right" });
  await page.getByRole("menuitem", { name: "Delete…" }).click();
  await page
    .getByRole("dialog", { name: `Delete ${kind}?` })
    .getByRole("button", { name: "Delete" })
    .click();
}

/** True when the text `after` is drawn to the right of `before` inside the element. */
export function drawnInOrder(locator, before, after) {
  return locator.evaluate(
    (el, [before, after]) => {
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      const rectOf = (word) => {
        for (let n = walker.currentNode; n; n = walker.nextNode()) {
          const at = n.textContent.indexOf(word);
          if (n.nodeType !== Node.TEXT_NODE || at < 0) continue;
          const range = document.createRange();
          range.setStart(n, at);
          range.setEnd(n, at + word.length);
          return range.getBoundingClientRect();
        }
        return null;
      };
      const a = rectOf(before);
      walker.currentNode = el;
      const b = rectOf(after);
      return a !== null && b !== null && a.left < b.left;
    },
    [before, after],
  );
}

/** A section's button on the rail, by its full name ("Cards (Ctrl+2)"). */
export const rail = (page, section) =>
  page.getByRole("button", { name: section, exact: true }).first();

/** Replaces the text of the focused box by typing, as a user does. */
export async function typeOver(page, text) {
  await page.keyboard.press("Control+a");
  await page.keyboard.type(text);
}

/** The first step of the design open in the editor. */
export const designStep = (page) => page.getByRole("treeitem").first();

export const designRow = (page) =>
  page.getByRole("list", { name: "Designs" }).getByRole("listitem").first();

/** The editor of the design, from the list or as the section reopened it. */
export async function openDesign(page) {
  const back = page.getByRole("button", { name: "All Designs" });
  await back.or(designRow(page)).first().waitFor();
  if (await designRow(page).isVisible()) await designRow(page).click();
  await designStep(page).waitFor();
}

export const designFull = (session, design) =>
  invoke(session, "get_design_full", { id: design.id });

/**
 * 6,000 lines: over 5,000, a text goes to the editor of long texts, which hands its keys on after
 * a pause in typing.
 */
export const MANY_LINES = Array.from({ length: 6_000 }, (_, i) => `line ${i}`);

/**
 * Types keys at the end of the first line of MANY_LINES in the editor `box`, then at once has
 * `store` write the text with its last line changed elsewhere, and the page read it as it does
 * when it has the focus again.
 */
export async function typeAsStoredElsewhere(page, box, store) {
  await box.getByText("line 0", { exact: true }).click();
  await page.keyboard.press("End");
  await page.keyboard.type("abc");
  await store([...MANY_LINES.slice(0, -1), "changed elsewhere"].join("\n"));
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("focus")));
}
