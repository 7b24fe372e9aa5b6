// What the sidebar's end-to-end tests do on the page: open it, find the Blueprint tree, and the
// steps through its menus that they repeat.
import { reusedPage } from "./program.mjs";

/**
 * A new page on the program that has begun to listen for events (those posted before would pass
 * it by); `page.errors` gathers its uncaught errors.
 */
export async function openPage(session, { width = 1280 } = {}) {
  const page = await reusedPage(session, { width, height: 800 });
  await page.route("**/version.json", (route) => route.abort());
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(session.program.url);
  await listening;
  return page;
}

export const sidebar = (page) =>
  page.getByRole("complementary", { name: "Sidebar" });
export const tree = (page) =>
  sidebar(page).getByRole("tree", { name: "Blueprints" });
export const row = (page, name) =>
  tree(page).getByRole("treeitem", { name, exact: true });

/** Chooses an entry of the element's context menu. */
export async function menuOf(page, locator, entry) {
  await locator.click({ button: "right" });
  await page
    .getByRole("menu")
    .getByRole("menuitem", { name: entry, exact: true })
    .click();
}

/** Deletes the tree row through its menu and confirms the "Delete <kind>?" dialog. */
export async function deleteRow(page, name, kind) {
  await menuOf(page, row(page, name), "Delete…");
  await page
    .getByRole("dialog", { name: `Delete ${kind}?` })
    .getByRole("button", { name: "Delete" })
    .click();
}

export async function openProject(page, name) {
  await sidebar(page)
    .getByRole("list", { name: "Projects" })
    .getByText(name, { exact: true })
    .click();
  await sidebar(page).locator("header").getByText(name).waitFor();
}

/** The function the page keeps to reopen at its next start. */
export const storedFunction = (page) =>
  page.evaluate(() => localStorage.getItem("wv_active_function"));
