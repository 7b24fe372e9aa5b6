// Every list and count says it is loading, cannot be read (and why), or what it holds: with the
// program stopped under the page, on the address of an earlier start, on an address another
// program took, in many tabs of one browser, and after the editor posts a Blueprint again.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { rmSync } from "node:fs";
import { launchBrowser, startProgram } from "./program.mjs";
import { command, postToPlugin } from "./sidebarClient.mjs";
import { toastWhile } from "./waits.mjs";

let browser;
before(async () => {
  browser = await launchBrowser();
});
afterEach(async () => {
  for (const context of browser.contexts()) await context.close();
});
after(() => browser.close());

const NOTICE = "This address is from an earlier start of Wirevane";
const sidebar = (page) => page.getByRole("complementary", { name: "Sidebar" });
const rail = (page, title) => page.getByTitle(title, { exact: true }).click();

async function newPage(url) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  await context.route("**/version.json", (route) => route.abort());
  const page = await context.newPage();
  if (url) await page.goto(url);
  return page;
}

/** A program, and `restart`/`stop` that end whichever runs, its data kept between starts. */
async function programRun() {
  const first = await startProgram();
  const run = {
    program: first,
    stopped: false,
    async halt() {
      await run.program.stop({ keepHome: true });
      run.stopped = true;
    },
    async start() {
      run.program = await startProgram({ home: first.home });
      run.stopped = false;
    },
    async end() {
      if (!run.stopped) await run.program.stop();
      else rmSync(first.home, { recursive: true, force: true });
    },
  };
  return run;
}

async function importClass(program, projectId, name) {
  const filePath = `${name}.h`;
  const parsed = await command(program, "parse_cpp_header", {
    content: `UCLASS()\nclass ${name} : public AActor\n{\n  GENERATED_BODY()\npublic:\n  UFUNCTION()\n  void Fire();\n};\n`,
    filePath,
  });
  return command(program, "import_cpp_class", { projectId, filePath, parsed });
}

async function openProject(page, name) {
  await sidebar(page)
    .getByRole("list", { name: "Projects" })
    .getByText(name, { exact: true })
    .click();
}

test("C++ classes opened while the program is stopped say they cannot be read, and show once it answers again; a failed card save says why", async () => {
  const run = await programRun();
  try {
    const project = await command(run.program, "create_project", {
      input: { name: "Classes", directory: "Classes" },
    });
    await importClass(run.program, project.id, "AMyTurret");
    await command(run.program, "create_card", {
      input: { project_id: project.id, kind: "note", title: "Kept card" },
    });
    const page = await newPage(run.program.url);
    await openProject(page, "Classes");
    await rail(page, "Cards (Ctrl+2)");
    await page.getByRole("article", { name: "Kept card" }).click();
    const pane = page.getByRole("complementary", { name: "Card details" });
    await pane.getByLabel("Card description").fill("typed while stopped");

    await run.halt();
    const port = new URL(run.program.url).port;
    const why = `Wirevane cannot be reached: no answer from 127.0.0.1:${port}`;
    await toastWhile(page, `Failed to save card: ${why}`, () =>
      pane.getByRole("button", { name: "Save" }).click(),
    );

    await rail(page, "C++ (Ctrl+4)");
    await sidebar(page)
      .getByRole("alert")
      .getByText(`The C++ classes cannot be read: ${why}`)
      .waitFor();
    assert.equal(
      await sidebar(page).getByText("No C++ classes imported yet").count(),
      0,
    );

    await run.start();
    await page.getByText(NOTICE).waitFor();
    await page.goto(run.program.url);
    await sidebar(page)
      .getByRole("list", { name: "C++ classes" })
      .getByText("AMyTurret")
      .waitFor();
    assert.equal(await sidebar(page).getByRole("alert").count(), 0);
  } finally {
    await run.end();
  }
});

// Each section: its rail button, and the texts that would claim an empty or never-ending list.
const SECTIONS = [
  {
    title: "Blueprints (Ctrl+1)",
    claims: ["Loading…", "Select a project to start"],
  },
  { title: "Cards (Ctrl+2)", claims: ["All", "Empty", "No cards yet"] },
  { title: "Designs (Ctrl+3)", claims: ["No designs yet"] },
  { title: "C++ (Ctrl+4)", claims: ["No C++ classes imported yet"] },
  {
    title: "Project Snapshot (Ctrl+5)",
    claims: ["Select a project to see its snapshot."],
  },
  { title: "Dependency Map (Ctrl+6)", claims: ["No blueprints"] },
];

test("a tab loaded on an earlier start's address says in every section that the projects cannot be read", async () => {
  const run = await programRun();
  try {
    const project = await command(run.program, "create_project", {
      input: { name: "Old", directory: "Old" },
    });
    await command(run.program, "create_card", {
      input: { project_id: project.id, kind: "bug", title: "Crash" },
    });
    const oldUrl = run.program.url;
    await run.halt();
    await run.start();
    assert.equal(new URL(run.program.url).port, new URL(oldUrl).port);

    const page = await newPage(oldUrl);
    await page.getByText(NOTICE).waitFor();
    const why =
      "The projects cannot be read: this page's address is from an earlier start of Wirevane";
    for (const { title, claims } of SECTIONS) {
      await rail(page, title);
      await sidebar(page).getByRole("alert").getByText(why).first().waitFor();
      for (const claim of claims)
        assert.equal(
          await page.getByText(claim, { exact: true }).count(),
          0,
          `${title}: ${claim}`,
        );
    }
  } finally {
    await run.end();
  }
});

test("an old address taken by another program counts as Wirevane not there: the notice and a red dot", async () => {
  const run = await programRun();
  let other;
  try {
    await command(run.program, "create_project", {
      input: { name: "Taken", directory: "Taken" },
    });
    const page = await newPage(run.program.url);
    await openProject(page, "Taken");
    const port = Number(new URL(run.program.url).port);
    await run.halt();

    // Another program on the old port, answering as a plain file server does.
    other = createServer((req, res) => {
      if (req.method === "POST") {
        res.statusMessage = "Unsupported method ('POST')";
        res.writeHead(501, { "Content-Type": "text/html" });
        return res.end("<h1>Error response</h1>");
      }
      res.writeHead(200, { "Content-Type": "text/html" });
      res.end("<html><body>Directory listing</body></html>");
    });
    await new Promise((resolve) => other.listen(port, "127.0.0.1", resolve));

    await sidebar(page).getByRole("button", { name: "Refresh" }).click();
    await page.getByText(NOTICE).waitFor();
    await page
      .getByRole("status", {
        name: `Wirevane does not answer at 127.0.0.1:${port}: another program answered there (501 Unsupported method ('POST'))`,
      })
      .waitFor();
    assert.equal(await page.getByTitle("Wirevane answers").count(), 0);
  } finally {
    other?.closeAllConnections();
    other?.close();
    await run.end();
  }
});

test("seven tabs of one browser each load their lists and counts", async () => {
  const run = await programRun();
  try {
    const project = await command(run.program, "create_project", {
      input: { name: "Tabs", directory: "Tabs" },
    });
    await command(run.program, "create_card", {
      input: {
        project_id: project.id,
        kind: "bug",
        title: "Seen in every tab",
      },
    });
    const first = await newPage();
    const pages = [first];
    for (let i = 1; i < 7; i++) pages.push(await first.context().newPage());
    for (const page of pages) {
      await page.goto(run.program.url);
      await openProject(page, "Tabs");
      await rail(page, "Cards (Ctrl+2)");
      await page.getByRole("article", { name: "Seen in every tab" }).waitFor();
    }
    // Events reach every tab: a Blueprint posted shows in the last tab's tree.
    const last = pages[pages.length - 1];
    await rail(last, "Blueprints (Ctrl+1)");
    await postToPlugin(run.program, "/blueprint", {
      project: "Tabs",
      blueprint: "BP_Posted",
      functions: [],
    });
    await sidebar(last).getByText("BP_Posted").waitFor();
  } finally {
    await run.end();
  }
});

const widget = (name) => ({ type: "TextBlock", name, is_variable: false });

test("the Designer, the Data Table and the dependency map follow a new post of what they show", async () => {
  const run = await programRun();
  try {
    const post = async (body) => {
      const answer = await postToPlugin(run.program, "/blueprint", body);
      assert.equal(answer.status, 200, answer.body);
    };
    const page = await newPage();
    const listening = page.waitForResponse((r) => r.url().includes("/events"));
    await page.goto(run.program.url);
    await listening;
    const workspace = page.getByRole("region", { name: "Blueprints" });

    const hud = (names) => ({
      project: "Posts",
      blueprint: "WBP_Hud",
      functions: [],
      widget_tree: [
        { type: "CanvasPanel", name: "Root", children: names.map(widget) },
      ],
    });
    await post(hud(["A", "B", "C"]));
    await workspace.getByRole("tab", { name: "Designer" }).click();
    await page.getByText("4 widgets").waitFor();
    await post(hud(["A", "B"]));
    await page.getByText("3 widgets").waitFor();

    const table = (rows) => ({
      project: "Posts",
      blueprint: "DT_Items",
      asset_type: "DataTable",
      functions: [],
      columns: [{ name: "Label", type: "FString" }],
      rows: rows.map((name) => ({ name, fields: { Label: `${name} text` } })),
    });
    await post(table(["Sword", "Shield"]));
    await workspace.getByRole("tab", { name: "Data Table" }).click();
    await page.getByText("2 rows · 1 column").waitFor();
    await post(table(["Bow"]));
    await page.getByText("1 row · 1 column").waitFor();
    await page.getByText("Bow text").waitFor();

    const calls = (callees) => ({
      project: "Posts",
      blueprint: "BP_Caller",
      functions: callees.map((callee) => ({
        name: `Call${callee}`,
        nodes: [
          {
            id: `call-${callee}`,
            node_type: "F",
            name: callee,
            x: 0,
            y: 0,
            pins: [],
          },
        ],
        edges: [],
      })),
    });
    await post({
      project: "Posts",
      blueprint: "BP_Target",
      functions: [{ name: "Jump" }, { name: "Duck" }],
    });
    await post(calls(["Jump"]));
    await rail(page, "Dependency Map (Ctrl+6)");
    await page.getByText("1 cross-blueprint call", { exact: true }).waitFor();
    await post(calls(["Jump", "Duck"]));
    await page.getByText("2 cross-blueprint calls", { exact: true }).waitFor();
  } finally {
    await run.end();
  }
});

test("a dependency map opened first while the program is stopped claims no connection and no count", async () => {
  const run = await programRun();
  try {
    await postToPlugin(run.program, "/blueprint", {
      project: "Deps",
      blueprint: "BP_Target",
      functions: [{ name: "Jump" }],
    });
    await postToPlugin(run.program, "/blueprint", {
      project: "Deps",
      blueprint: "BP_Caller",
      functions: [
        {
          name: "CallJump",
          nodes: [
            { id: "c", node_type: "F", name: "Jump", x: 0, y: 0, pins: [] },
          ],
          edges: [],
        },
      ],
    });
    const page = await newPage(run.program.url);
    await openProject(page, "Deps");
    await sidebar(page).getByText("BP_Caller").waitFor();
    await run.halt();

    await rail(page, "Dependency Map (Ctrl+6)");
    const why = page.getByText(
      /^The dependencies cannot be read: Wirevane cannot be reached/,
    );
    await why.first().waitFor();
    // The list names the Blueprints alone; the map draws nothing it cannot connect.
    const rows = sidebar(page)
      .getByRole("list", { name: "Blueprint dependencies" })
      .getByRole("listitem");
    await rows.first().waitFor();
    assert.deepEqual((await rows.allTextContents()).sort(), [
      "BP_Caller",
      "BP_Target",
    ]);
    assert.equal(await page.locator("[data-node-id]").count(), 0);
    assert.equal(await page.getByText(/no connections/i).count(), 0);
  } finally {
    await run.end();
  }
});

test("a post made as the tab holding the stream closes, or crashes, reaches every other tab's tree and Designer", async () => {
  const run = await programRun();
  try {
    // The Blueprint's functions, each also a widget under the root.
    const post = async (functions) => {
      const answer = await postToPlugin(run.program, "/blueprint", {
        project: "Hand",
        blueprint: "WBP_Hud",
        functions: functions.map((name) => ({ name })),
        widget_tree: [
          {
            type: "CanvasPanel",
            name: "Root",
            children: functions.map(widget),
          },
        ],
      });
      assert.equal(answer.status, 200, answer.body);
    };
    const functions = ["Show"];
    await post(functions);
    const shows = async (page) => {
      await sidebar(page)
        .getByRole("treeitem", { name: functions.at(-1), exact: true })
        .waitFor();
      await page
        .getByText(`${functions.length + 1} widgets`, { exact: true })
        .waitFor();
    };

    const first = await newPage();
    const context = first.context();
    const isStream = (url) => new URL(url).pathname === "/events";
    // While shut, the stream of the next tab to hold it waits here: the post lands in the gap,
    // as it does when the editor posts the moment the holder goes.
    let gate = null;
    await context.route(isStream, async (route) => {
      await gate;
      await route.continue();
    });
    let holder = null;
    context.on("request", (r) => {
      if (isStream(r.url())) holder = r.frame().page();
    });
    const pages = [first];
    for (let i = 1; i < 4; i++) pages.push(await context.newPage());
    for (const page of pages) {
      await page.goto(run.program.url);
      await openProject(page, "Hand");
      // The tabs share the tree's expanded rows: a click may close the row another tab opened.
      const row = sidebar(page).getByRole("treeitem", {
        name: "WBP_Hud",
        exact: true,
      });
      await row.click();
      if ((await row.getAttribute("aria-expanded")) === "false")
        await row.click();
      await page
        .getByRole("region", { name: "Blueprints" })
        .getByRole("tab", { name: "Designer" })
        .click();
      await shows(page);
    }

    const crash = async (page) => {
      const crashed = page.waitForEvent("crash");
      const cdp = await context.newCDPSession(page);
      cdp.send("Page.crash").catch(() => {});
      await crashed;
    };
    for (const [how, end, fn] of [
      ["closed", (page) => page.close(), "Hide"],
      ["crashed", crash, "Jump"],
    ]) {
      const gone = holder;
      assert.ok(pages.includes(gone), `${how}: an open tab holds the stream`);
      let open;
      gate = new Promise((resolve) => (open = resolve));
      await end(gone);
      pages.splice(pages.indexOf(gone), 1);
      functions.push(fn);
      await post(functions);
      open();
      for (const page of pages) await shows(page);
    }
  } finally {
    await run.end();
  }
});
