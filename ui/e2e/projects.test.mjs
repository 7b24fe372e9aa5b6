import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, startProgram } from "./program.mjs";

let program;
let browser;

before(async () => {
  program = await startProgram();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await program?.stop();
});

test("a project created in the page is still listed after a reload", async () => {
  const page = await browser.newPage();
  await page.goto(program.url);
  await page.getByLabel("Project name").fill("Shooter");
  await page.getByRole("button", { name: "Create" }).click();
  const list = page.getByRole("list", { name: "Projects" });
  await list.getByText("Shooter").waitFor();

  await page.reload();
  await list.getByText("Shooter").waitFor();
  assert.equal(await list.getByRole("listitem").count(), 1);
});

test("the page's calls need the token", async () => {
  const origin = new URL(program.url).origin;
  const response = await fetch(`${origin}/ipc/list_projects`, {
    method: "POST",
    body: "{}",
  });
  assert.equal(response.status, 401);
});
