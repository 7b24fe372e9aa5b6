// The automatic export of one function, after the project's switch is on. Its callers (the BGL
// import and the AI chat's apply) call the page function `triggerAutoExport`; here the page
// runs from its sources under Vite, proxied to the real program, so the test can call that
// function in the running page with the page's own store and storage.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer } from "vite";
import { launchBrowser, startProgram } from "./program.mjs";
import { command as commandOf } from "./sidebarClient.mjs";
import { eventually, toastWhile } from "./waits.mjs";
import {
  callChain,
  openExportPanel,
  seedBlueprint,
  seedFunction,
} from "./exportClient.mjs";

// The first load transforms every module of the page from a cold cache, some 275 requests: over
// a minute at a load of 50. It is done once before the test, in the browser context the test's
// pages share, so their loads find the modules in the server's and the browser's caches.
const DEV_SERVER_WARM_UP_MS = 300_000;

const session = { program: null, browser: null, context: null };
let vite = null;
let pageUrl = "";
const base = mkdtempSync(join(tmpdir(), "wirevane-export-"));

before(async () => {
  session.program = await startProgram();
  session.browser = await launchBrowser();
  const program = new URL(session.program.url);
  // The program only answers its own host name: the proxy presents it.
  const target = { target: program.origin, changeOrigin: true };
  vite = await createServer({
    root: new URL("..", import.meta.url).pathname,
    logLevel: "error",
    server: {
      host: "127.0.0.1",
      port: 0,
      proxy: { "/ipc": target, "/events": target },
    },
  });
  await vite.listen();
  const { port } = vite.httpServer.address();
  pageUrl = `http://127.0.0.1:${port}/${program.hash}`;
  session.context = await session.browser.newContext();
  const warming = await session.context.newPage();
  await warming.goto(pageUrl, { timeout: DEV_SERVER_WARM_UP_MS });
  await warming
    .getByRole("banner")
    .getByText("Wirevane")
    .waitFor({ timeout: DEV_SERVER_WARM_UP_MS });
  await warming.close();
});
after(async () => {
  await vite?.close();
  await session.browser?.close();
  await session.program?.stop();
  rmSync(base, { recursive: true, force: true });
});

const command = (name, args) => commandOf(session.program, name, args);

/** Rewrites the function's graph, as the BGL import and the AI chat's apply do. */
const applyCalls = (functionId, calls) =>
  command("apply_bgl_to_canvas", {
    input: { function_id: functionId, ...callChain(calls), bgl_text: null },
  });

/** The file's text once `holds` accepts it. */
const fileWhere = async (path, holds) =>
  (
    await eventually(() => {
      try {
        const text = readFileSync(path, "utf8");
        return holds(text) && { text };
      } catch {
        return false;
      }
    })
  ).text;

test("with the switch on, a changed function's two files are rewritten in the plain project folder", async () => {
  const { bp } = await seedBlueprint(command, "Courier", "BP_Van");
  const fn = await seedFunction(command, bp.id, "Deliver", ["Load"]);
  const page = await openExportPanel(session.context, pageUrl, {
    project: "Courier",
    exportDir: base,
  });

  // A full export first; the automatic export then replaces its function note.
  await toastWhile(page, `Exported to: ${join(base, "Courier")}`, () =>
    page.getByRole("button", { name: 'Export "Courier"' }).click(),
  );
  const folder = join(base, "Courier", "blueprints", "BP_Van");
  assert.match(readFileSync(join(folder, "Deliver.md"), "utf8"), /## BGL/);
  await page.getByRole("switch", { name: "Auto-export on save" }).click();

  await applyCalls(fn.id, ["Load", "Drive"]);
  await page.evaluate(async (id) => {
    const { triggerAutoExport } = await import("/src/export/autoExport.ts");
    triggerAutoExport(id);
  }, fn.id);

  const json = await fileWhere(join(folder, "Deliver.json"), (t) =>
    t.includes('"Drive"'),
  );
  const doc = JSON.parse(json);
  assert.equal(doc.id, fn.id);
  assert.deepEqual(
    doc.graph.nodes.map((n) => n.name),
    ["Entry", "Load", "Drive"],
  );
  // The notes are NULL: the note file now holds exactly nothing.
  await fileWhere(join(folder, "Deliver.md"), (t) => t === "");
});
