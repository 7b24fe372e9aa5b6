// The export as the page drives it: the settings panel's Export button on a project of 2,000
// functions (200 Blueprints of 10, each a chain of 12 nodes), in headless Chromium against the
// browser host. Prints the whole time from the click to "Exported to:", and the share of it
// spent filling the BGL and pseudocode caches (until the progress line gives way), first with
// every cache empty, then again with every cache filled. No limit is set for it: figures only.
//
// Run from the page folder, after building:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/export_page_bench.mjs [functions]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";

const FUNCTIONS = Number(process.argv[2] ?? 2000);
const PER_BLUEPRINT = 10;
const NODES = 12;

function commands(url) {
  const { origin, hash } = new URL(url);
  const token = /token=([0-9a-f]{64})/.exec(hash)[1];
  return async (name, args = {}) => {
    const response = await fetch(`${origin}/ipc/${encodeURIComponent(name)}`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}` },
      body: JSON.stringify(args),
    });
    const body = JSON.parse(await response.text());
    if (response.status !== 200) throw new Error(`${name}: ${body}`);
    return body;
  };
}

const exec = (id, name, direction) => ({
  bgl_id: id,
  name,
  direction,
  pin_type: "exec",
  container: "",
});

/** An entry followed by a chain of calls, each fed a float. */
function chain() {
  const nodes = [
    {
      bgl_id: "n0",
      node_type: "FEntry",
      name: "Entry",
      x: 0,
      y: 0,
      pins: [exec("n0.then", "then", "output")],
    },
  ];
  const edges = [];
  for (let i = 1; i < NODES; i++) {
    nodes.push({
      bgl_id: `n${i}`,
      node_type: "F",
      name: `Step${i}`,
      x: i * 250,
      y: 0,
      pins: [
        exec(`n${i}.execute`, "execute", "input"),
        exec(`n${i}.then`, "then", "output"),
        {
          bgl_id: `n${i}.value`,
          name: "Value",
          direction: "input",
          pin_type: "float",
          container: "",
          default_value: "1.0",
        },
      ],
    });
    edges.push({ from_bgl_id: `n${i - 1}.then`, to_bgl_id: `n${i}.execute` });
  }
  return { nodes, edges };
}

async function seed(command) {
  const project = await command("create_project", {
    input: { name: "Bench", directory: "Bench" },
  });
  const graph = chain();
  for (let b = 0; b * PER_BLUEPRINT < FUNCTIONS; b++) {
    const bp = await command("create_blueprint", {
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
      const fn = await command("create_function", {
        input: { blueprint_id: bp.id, name: `Function${f}`, is_event: false },
      });
      await command("apply_bgl_to_canvas", {
        input: { function_id: fn.id, ...graph, bgl_text: null },
      });
    }
  }
  return project;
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
const browser = await launchBrowser();
const base = mkdtempSync(join(tmpdir(), "wirevane-export-bench-"));
try {
  const command = commands(program.url);
  const seeded = Date.now();
  await seed(command);
  console.log(
    `seeded ${FUNCTIONS} functions in ${((Date.now() - seeded) / 1000).toFixed(1)} s`,
  );

  const page = await browser.newPage();
  await page.goto(program.url);
  await page.evaluate(
    (dir) => localStorage.setItem("wv_projects_dir", dir),
    base,
  );
  await page.reload();
  await page
    .getByRole("list", { name: "Projects" })
    .getByText("Bench", { exact: true })
    .click();
  await page.getByRole("button", { name: "Settings" }).click();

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
