// The export as the page drives it: the settings panel's Export button on a project of 2,000
// functions (200 Blueprints of 10, each an entry and a chain of 11 calls), in headless Chromium
// against the browser host. Prints the whole time from the click to "Exported to:", and the share of it
// spent filling the BGL and pseudocode caches (until the progress line gives way), first with
// every cache empty, then again with every cache filled. No limit is set for it: figures only.
//
// Run from the page folder, after building:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/export_page_bench.mjs [functions]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { command as commandOf } from "../ui/e2e/sidebarClient.mjs";
import {
  openExportPanel,
  seedBlueprint,
  seedFunction,
} from "../ui/e2e/exportClient.mjs";

const FUNCTIONS = Number(process.argv[2] ?? 2000);
const PER_BLUEPRINT = 10;
const NODES = 12;

async function seed(command) {
  const { project, bp: first } = await seedBlueprint(command, "Bench", "BP_0");
  const calls = Array.from({ length: NODES - 1 }, (_, i) => `Step${i + 1}`);
  for (let b = 0; b * PER_BLUEPRINT < FUNCTIONS; b++) {
    const bp =
      b === 0
        ? first
        : await command("create_blueprint", {
            input: {
              project_id: project.id,
              name: `BP_${b}`,
              bp_class: "Actor",
              ue_path: null,
            },
          });
    for (
      let f = 0;
      f < PER_BLUEPRINT && b * PER_BLUEPRINT + f < FUNCTIONS;
      f++
    ) {
      await seedFunction(command, bp.id, `Function${f}`, calls);
    }
  }
}

/** Clicks a button of the panel; answers [whole ms, ms until the caches were filled]. */
async function timedExport(page, button) {
  await page.evaluate(() => {
    // The last progress line ("Preparing 2,000 / 2,000 functions…") ends the fill.
    const marks = { start: performance.now(), filled: null, done: null };
    window.__benchMarks = marks;
    new MutationObserver((_, observer) => {
      const text = document.querySelector('[role="status"]')?.textContent ?? "";
      if (text.startsWith("Preparing")) marks.filled = performance.now();
      if (text.startsWith("Exported to:") || text.includes("error")) {
        marks.done = performance.now();
        observer.disconnect();
      }
    }).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  });
  await button.click();
  await page.waitForFunction(() => window.__benchMarks.done !== null, null, {
    timeout: 600_000,
  });
  const marks = await page.evaluate(() => window.__benchMarks);
  const status = await page.getByRole("status").textContent();
  if (!status.startsWith("Exported to:")) throw new Error(status);
  return [marks.done - marks.start, (marks.filled ?? marks.done) - marks.start];
}

const program = await startProgram();
const browser = await launchBrowser({ full: true });
const base = mkdtempSync(join(tmpdir(), "wirevane-export-bench-"));
try {
  const command = (name, args) => commandOf(program, name, args);
  const seeded = Date.now();
  await seed(command);
  console.log(
    `seeded ${FUNCTIONS} functions in ${((Date.now() - seeded) / 1000).toFixed(1)} s`,
  );

  const page = await openExportPanel(browser, program.url, {
    project: "Bench",
    exportDir: base,
  });

  const runs = [
    ["empty caches", page.getByRole("button", { name: 'Export "Bench"' })],
    ["filled caches", page.getByRole("button", { name: /^Re-export/ })],
  ];
  for (const [label, button] of runs) {
    await page.getByRole("status").waitFor({ state: "detached" });
    const [whole, fill] = await timedExport(page, button);
    console.log(
      `${label}: ${FUNCTIONS} functions exported from the page in ${(whole / 1000).toFixed(2)} s ` +
        `(${((FUNCTIONS / whole) * 1000).toFixed(0)} functions/s); filling caches ` +
        `${(fill / 1000).toFixed(2)} s = ${((fill / whole) * 100).toFixed(0)} % of it`,
    );
  }
} finally {
  await browser.close();
  await program.stop();
  rmSync(base, { recursive: true, force: true });
}
