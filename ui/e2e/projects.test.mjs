import { test } from "node:test";
import assert from "node:assert/strict";
import { programPerFile } from "./program.mjs";

const session = programPerFile();

test("a project created in the page is still listed after a reload", async () => {
  const page = await session.browser.newPage();
  await page.goto(session.program.url);
  await page.getByRole("button", { name: "New project" }).click();
  await page.getByPlaceholder("Project name…").fill("Shooter");
  await page.getByRole("button", { name: "Create" }).click();
  const list = page.getByRole("list", { name: "Projects" });
  await list.getByText("Shooter").waitFor();

  await page.reload();
  await list.getByText("Shooter").waitFor();
  assert.equal(await list.getByRole("listitem").count(), 1);
});

test("the page's calls need the token", async () => {
  const origin = new URL(session.program.url).origin;
  const response = await fetch(`${origin}/ipc/list_projects`, {
    method: "POST",
    body: "{}",
  });
  assert.equal(response.status, 401);
});
