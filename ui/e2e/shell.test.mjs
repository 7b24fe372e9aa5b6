import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { createServer } from "node:net";
import { programPerFile, startProgram } from "./program.mjs";
import { command } from "./sidebarClient.mjs";
import { callsOf, eventually, settled, watchCalls } from "./waits.mjs";

const session = programPerFile();

// A page of its own (own browser storage); the maker's version file answers as given.
async function openPage(versionFile = null) {
  const context = await session.browser.newContext({
    viewport: { width: 1100, height: 700 },
  });
  await context.route("**/version.json", (route) =>
    versionFile ? route.fulfill({ json: versionFile }) : route.abort(),
  );
  const page = await context.newPage();
  await page.goto(session.program.url);
  return page;
}

const mainArea = (page) => page.getByRole("main");

test("the shell renders and its rail switches sections", async () => {
  const page = await openPage();
  await page.getByRole("banner").getByText("Wirevane").waitFor();
  for (const button of ["Minimize", "Maximize", "Close"]) {
    await page.getByRole("button", { name: button }).click();
  }

  await page.getByTitle("Cards (Ctrl+2)").click();
  await mainArea(page).getByRole("region", { name: "Cards" }).waitFor();
  await page.keyboard.press("Control+3");
  await mainArea(page).getByRole("region", { name: "Designs" }).waitFor();
  await page.keyboard.press("Control+Tab");
  await mainArea(page).getByRole("region", { name: "Cards" }).waitFor();
  await page.keyboard.press("Control+Shift+1");
  await mainArea(page).getByRole("region", { name: "Cards" }).waitFor();

  await page.reload();
  await mainArea(page).getByRole("region", { name: "Cards" }).waitFor();

  await page.keyboard.press("Control+b");
  await page
    .getByRole("complementary", { name: "Sidebar" })
    .waitFor({ state: "hidden" });
  await page.getByRole("button", { name: "Show sidebar (Ctrl+B)" }).click();
  await page.getByRole("complementary", { name: "Sidebar" }).waitFor();

  await mainArea(page).click({ button: "right" });
  const menu = page.getByRole("menu");
  assert.equal(
    await menu.getByRole("menuitem", { name: /Back/ }).isDisabled(),
    true,
  );
  assert.equal(
    await menu.getByRole("menuitem", { name: /Copy/ }).isDisabled(),
    true,
  );
  await page.keyboard.press("Escape");
  await menu.waitFor({ state: "detached" });

  await page.getByRole("button", { name: "New project" }).click();
  await page.getByPlaceholder("Project name…").click({ button: "right" });
  assert.equal(await menu.count(), 0);
});

test("Home shows the active project's statistics", async () => {
  const page = await openPage();
  await page.getByTitle("Home").click();
  await page
    .getByText(
      "No project open — select one from the Projects panel on the left",
    )
    .waitFor();

  await page.getByRole("button", { name: "New project" }).click();
  await page.getByPlaceholder("Project name…").fill("Stats");
  await page.getByRole("button", { name: "Create", exact: true }).click();
  const stats = page.getByRole("region", { name: "Project Stats" });
  await stats.waitFor();
  const blueprints = stats.getByRole("button", { name: "Blueprints" });
  await blueprints.getByText("0 blueprints").waitFor();
  await stats
    .getByRole("button", { name: "Done Cards" })
    .getByText("of 0 total")
    .waitFor();

  await blueprints.click();
  await mainArea(page).getByRole("region", { name: "Blueprints" }).waitFor();
});

test("a provider key is saved and loaded back after a reload, never kept in the page", async () => {
  const page = await openPage();
  const openAiTab = async () => {
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("tab", { name: "AI" }).click();
  };
  const key = "sk-ant-e2e-ключ";
  await openAiTab();
  const field = page.getByLabel("API Key", { exact: true });
  await field.fill(key);
  await field.press("Tab");
  await page.getByText("saved", { exact: true }).waitFor();

  await page.reload();
  await openAiTab();
  await page.getByText("saved", { exact: true }).waitFor();
  assert.equal(await field.inputValue(), key);

  const storage = await page.evaluate(() => JSON.stringify(localStorage));
  assert.equal(storage.includes(key), false);
  assert.equal((await page.content()).includes(key), false);
  assert.equal(session.program.log().includes(key), false);

  await field.fill("");
  // The mark goes as soon as the field changes, so the save's own answer tells it is stored.
  const cleared = page.waitForResponse((r) =>
    r.url().includes("/ipc/save_api_key"),
  );
  await field.press("Tab");
  assert.equal((await cleared).ok(), true);
  await watchCalls(page);
  await page.reload();
  await openAiTab();
  await settled(page);
  assert.equal(await field.inputValue(), "");
});

test("a key typed before the stored one arrives is the one kept", async () => {
  const page = await openPage();
  let release;
  const held = new Promise((r) => (release = r));
  await page.route("**/ipc/load_api_key", async (route) => {
    await held;
    await route.continue();
  });
  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("tab", { name: "AI" }).click();
  const field = page.getByLabel("API Key", { exact: true });
  await field.fill("sk-typed-first");
  const answered = page.waitForResponse("**/ipc/load_api_key");
  release();
  await answered;
  await field.press("Tab");
  await page.getByText("saved", { exact: true }).waitFor();
  assert.equal(await field.inputValue(), "sk-typed-first");
  await field.fill("");
  await field.press("Tab");
});

test("the theme survives a reload", async () => {
  const page = await openPage();
  const theme = () =>
    page.evaluate(() => document.documentElement.getAttribute("data-theme"));
  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("radio", { name: "Light" }).click();
  assert.equal(await theme(), "light");
  await page.getByRole("radio", { name: "L", exact: true }).click();

  await page.reload();
  assert.equal(await theme(), "light");
  const fontSize = await page.evaluate(
    () => getComputedStyle(document.body).fontSize,
  );
  assert.equal(fontSize, "13px");

  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("radio", { name: "System" }).click();
  assert.equal(await theme(), null);
});

test("the update gate blocks only a version that is no longer supported", async () => {
  const blocked = await openPage({ min_version: "999.0.0" });
  await blocked.getByRole("alertdialog", { name: "Update Required" }).waitFor();
  assert.equal(await blocked.getByRole("banner").count(), 0);

  const current = await openPage({ latest: "999.0.0" });
  await current.getByRole("banner").waitFor();
  await current.getByRole("button", { name: "Settings" }).click();
  await current.getByRole("tab", { name: "Server" }).click();
  await current.getByRole("button", { name: "Check for updates" }).click();
  await current.getByText("v999.0.0 is available.").waitFor();
  assert.equal(await current.getByRole("alertdialog").count(), 0);
});

const openServerTab = async (page) => {
  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("tab", { name: "Server" }).click();
};

test("the server port field shows the port of config.json, writes only a change and asks for a restart", async () => {
  const config = join(
    session.program.home,
    "data",
    "com.wirevane.app",
    "config.json",
  );
  const written = readFileSync(config, "utf8");
  const inUse = JSON.parse(written).server_port;
  assert.notEqual(inUse, 7823);
  const page = await openPage();
  await watchCalls(page);
  await page.reload();
  await openServerTab(page);
  const field = page.getByLabel("Server port", { exact: true });
  await eventually(async () => (await field.inputValue()) === String(inUse), {
    what: `the field showing ${inUse}`,
  });

  // In and out without typing: nothing written.
  await field.click();
  await field.press("Tab");
  await settled(page);
  assert.deepEqual(await callsOf(page, "save_server_config"), []);
  assert.equal(readFileSync(config, "utf8"), written);

  const next = inUse === 65535 ? inUse - 1 : inUse + 1;
  const restart = page.getByText(
    `Restart Wirevane to listen on port ${next}; it listens on ${inUse} until then.`,
  );
  try {
    await field.fill(String(next));
    await field.press("Tab");
    await restart.waitFor();
    assert.deepEqual(JSON.parse(readFileSync(config, "utf8")), {
      server_port: next,
    });
    // The view shows the state in force after a reload too.
    await page.reload();
    await openServerTab(page);
    await restart.waitFor();
    assert.equal(await field.inputValue(), String(next));
  } finally {
    await field.fill(String(inUse));
    await field.press("Tab");
  }
  await eventually(async () => (await restart.count()) === 0);
  assert.deepEqual(JSON.parse(readFileSync(config, "utf8")), {
    server_port: inUse,
  });
});

// A restart with the page's port free, and one after a start that found it taken.
const restartCases = [
  {
    name: "a restarted program serves its page at the same address, so the page keeps its settings",
    clash: false,
  },
  {
    name: "after a start that found its port taken, the page is back at its first address with its settings",
    clash: true,
  },
];

for (const { name, clash } of restartCases) {
  test(name, async () => {
    const first = await startProgram();
    let running = first;
    // Another program on the port: it drops what reaches it, the old tab's calls among them,
    // so closing it waits for no connection.
    const holder = createServer((socket) => socket.destroy());
    const context = await session.browser.newContext();
    try {
      await context.route("**/version.json", (route) => route.abort());
      const page = await context.newPage();
      await page.goto(first.url);
      await openServerTab(page);
      const field = page.getByLabel("Plugin port", { exact: true });
      await field.fill("7555");
      await field.press("Tab");
      await first.stop({ keepHome: true });
      const port = new URL(first.url).port;
      if (clash) {
        await new Promise((resolve) =>
          holder.listen(Number(port), "127.0.0.1", resolve),
        );
        running = await startProgram({ home: first.home });
        assert.notEqual(new URL(running.url).port, port);
        assert.match(
          running.log(),
          new RegExp(`port ${port} of the first start is in use`),
        );
        await running.stop({ keepHome: true });
        await new Promise((resolve) => holder.close(resolve));
      }
      running = await startProgram({ home: first.home });
      assert.equal(new URL(running.url).port, port);
      assert.doesNotMatch(running.log(), /in use/);

      // A new document: the old page's address differs only in its token.
      const again = await context.newPage();
      await again.goto(running.url);
      await openServerTab(again);
      assert.equal(
        await again.getByLabel("Plugin port", { exact: true }).inputValue(),
        "7555",
      );
    } finally {
      if (holder.listening) holder.close();
      await context.close();
      await running.stop();
    }
  });
}

test("a tab left open across a restart says its address is from an earlier start, not that the projects are gone, and takes up the new address pasted into it", async () => {
  const first = await startProgram();
  let running = first;
  const context = await session.browser.newContext();
  try {
    await context.route("**/version.json", (route) => route.abort());
    await command(first, "create_project", {
      input: { name: "Kept Project", directory: "Kept" },
    });
    const page = await context.newPage();
    await page.goto(first.url);
    const projects = page.getByRole("list", { name: "Projects" });
    await projects.getByText("Kept Project").waitFor();
    await first.stop({ keepHome: true });
    running = await startProgram({ home: first.home });

    await page.reload();
    // The views stay under the notice, and may say what they cannot read.
    const refused = page
      .getByRole("alert")
      .filter({ hasText: "This address is from an earlier start of Wirevane" });
    await refused.waitFor();
    assert.match(
      await refused.innerText(),
      /open the address it printed when it started, the line that begins "\[Wirevane\] page at http:\/\/127\.0\.0\.1:"/,
    );
    assert.equal(await page.getByText("No projects yet").count(), 0);
    assert.equal(
      await page.getByText("No project", { exact: true }).count(),
      0,
    );

    // Pasted into the same tab, the new address differs only after "#".
    await page.goto(running.url);
    await projects.getByText("Kept Project").waitFor();
    assert.equal(await refused.count(), 0);
  } finally {
    await context.close();
    await running.stop();
  }
});

// Texts that claim the program holds nothing: "No projects yet", "No project", "No project
// open", "Select a project to start", "No blueprints imported yet", and a tile counting 0.
// Recorded by the page itself from its first frame on, however briefly they were drawn.
function watchEmptyClaims() {
  const seen = (window.__emptyClaims = []);
  const claims = ["No project", "Select a project to start", "No blueprints"];
  const check = () => {
    const text = document.body?.textContent ?? "";
    for (const claim of claims)
      if (text.includes(claim) && !seen.includes(claim)) seen.push(claim);
    const tiles = document.querySelectorAll(
      'section[aria-label="Project Stats"] button',
    );
    for (const tile of tiles) {
      const zero = `0 ${tile.getAttribute("aria-label")}`;
      if (/→0\D/.test(tile.textContent) && !seen.includes(zero))
        seen.push(zero);
    }
  };
  new MutationObserver(check).observe(document, {
    childList: true,
    subtree: true,
    characterData: true,
  });
}

test("a tab left open across a restart and reloaded draws no empty list and no zero before its notice", async () => {
  const first = await startProgram();
  let running = first;
  const context = await session.browser.newContext();
  try {
    await context.route("**/version.json", (route) => route.abort());
    const project = await command(first, "create_project", {
      input: { name: "Kept Project", directory: "Kept" },
    });
    await command(first, "create_card", {
      input: { project_id: project.id, kind: "bug", title: "Crash" },
    });
    await context.addInitScript(watchEmptyClaims);
    const page = await context.newPage();
    await page.goto(first.url);
    await page
      .getByRole("list", { name: "Projects" })
      .getByText("Kept Project")
      .click();
    await page.getByTitle("Home", { exact: true }).click();
    await page
      .getByRole("button", { name: "Open Cards" })
      .getByText("1 bug · 0 features")
      .waitFor();
    await first.stop({ keepHome: true });
    // A program is stopped once: its home goes with the next start's stop, or here.
    running = null;
    running = await startProgram({ home: first.home });

    await page.reload();
    await page
      .getByRole("alert")
      .getByText("This address is from an earlier start of Wirevane")
      .waitFor();
    assert.deepEqual(
      await page.evaluate(() => window.__emptyClaims),
      [],
      "drawn before the notice",
    );
  } finally {
    await context.close();
    if (running) await running.stop();
    else rmSync(first.home, { recursive: true, force: true });
  }
});

test("Home under a program that has stopped says its counts cannot be read and why, and the rail's dot turns red", async () => {
  const first = await startProgram();
  let running = first;
  const context = await session.browser.newContext({
    viewport: { width: 1100, height: 700 },
  });
  try {
    await context.route("**/version.json", (route) => route.abort());
    const project = await command(first, "create_project", {
      input: { name: "Counted", directory: "Counted" },
    });
    await command(first, "create_card", {
      input: { project_id: project.id, kind: "bug", title: "Crash" },
    });
    const page = await context.newPage();
    await page.goto(first.url);
    await page
      .getByRole("list", { name: "Projects" })
      .getByText("Counted")
      .click();
    await page.getByTitle("Home", { exact: true }).click();
    const stats = page.getByRole("region", { name: "Project Stats" });
    const openCards = stats.getByRole("button", { name: "Open Cards" });
    await openCards.getByText("1 bug · 0 features").waitFor();
    await page.getByTitle("Wirevane answers").waitFor();

    await first.stop({ keepHome: true });
    // A program is stopped once: its home goes with the next start's stop, or here.
    running = null;
    const port = new URL(first.url).port;
    await stats
      .getByRole("alert")
      .getByText(
        `The counts cannot be read: Wirevane cannot be reached: no answer from 127.0.0.1:${port}`,
      )
      .waitFor();
    for (const label of [
      "Blueprints",
      "Functions",
      "Open Cards",
      "Done Cards",
      "C++ Classes",
      "Designs",
    ]) {
      const tile = stats.getByRole("button", { name: label });
      assert.match(await tile.innerText(), /^—$/m, label);
      assert.doesNotMatch(await tile.innerText(), /^\d+$/m, label);
    }
    const dot = page.getByRole("status", {
      name: /^Wirevane cannot be reached: /,
    });
    await dot.waitFor();
    assert.equal(await page.getByTitle("Wirevane answers").count(), 0);
    assert.notEqual(
      await dot.evaluate((el) => getComputedStyle(el).backgroundColor),
      "rgb(74, 222, 128)",
    );

    // Started again, it answers the tab once more: the old address is refused, and the new one
    // brings the counts and the green dot back.
    running = await startProgram({ home: first.home });
    await page
      .getByText("This address is from an earlier start of Wirevane")
      .waitFor();
    await page.goto(running.url);
    await openCards.getByText("1 bug · 0 features").waitFor();
    await page.getByTitle("Wirevane answers").waitFor();
  } finally {
    await context.close();
    if (running) await running.stop();
    else rmSync(first.home, { recursive: true, force: true });
  }
});
