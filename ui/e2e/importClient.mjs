// What the import tool's and the node search's end-to-end tests share: a page with the clipboard
// allowed, and the toolbar's panels.
import { watchCalls } from "./waits.mjs";

export async function openPage(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 860 },
    permissions: ["clipboard-read", "clipboard-write"],
  });
  await context.route("**/version.json", (route) => route.abort());
  await watchCalls(context);
  const page = await context.newPage();
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(url);
  await listening;
  return page;
}

/** Opens one of the toolbar's panels ("Import BGL" or "Node Search") and answers it. */
export async function openPanel(page, label) {
  await page
    .getByRole("toolbar", { name: "Canvas toolbar" })
    .getByRole("button", { name: label, exact: true })
    .click();
  const panel = page.getByRole("dialog", { name: label });
  await panel.waitFor();
  return panel;
}
