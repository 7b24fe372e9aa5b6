// Find in the text tabs of a 2,000-node function, in headless Chromium through the browser host:
// queries typed one key at a time into the find box over the BGL and the Pseudocode tab, one
// matching lines in sight from the first key, one whose only match is a call near the end, which
// the first key brings into view. Prints, per tab and query, the slowest and the median time
// from a keystroke (its input event's time) to the frame that paints its marks in view, beside
// the limit of 150 ms as limit ÷ time. Nothing here asserts a time.
//
// Run from the page folder after building the program:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/find_marks.bench.mjs
import { launchBrowser, startProgram } from "../ui/e2e/program.mjs";
import { command, postToPlugin } from "../ui/e2e/sidebarClient.mjs";
import { chainFunction } from "../ui/e2e/workspaceFixture.mjs";

const NODES = 2000;
const QUERIES = ["value", "Jump To"];
const LIMIT_MS = 150;
const ROUNDS = 3;

async function openFunction(browser, url, name) {
  const page = await browser.newPage({
    viewport: { width: 1280, height: 800 },
  });
  await page.route("**/version.json", (route) => route.abort());
  await page.goto(url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText("Find Bench")
    .click();
  await page.getByRole("treeitem", { name, exact: true }).click();
  return page;
}

/**
 * Types the query key by key into the open find box; answers each key's time to the frame that
 * paints a mark of the whole query inside the text's box.
 */
async function typeQuery(page, tab, query) {
  const main = page.getByRole("main");
  await main.getByRole("tab", { name: tab }).click();
  const body = main.getByLabel(`${tab} text`, { exact: true });
  await body.waitFor({ timeout: 120_000 });
  await page.keyboard.press("Control+f");
  const box = main.getByPlaceholder("Find…");
  await box.waitFor();
  await page.evaluate((label) => {
    const body = document.querySelector(`[aria-label="${label}"]`);
    const input = document.querySelector('input[placeholder="Find…"]');
    const marked = () => {
      const query = input.value.toLowerCase();
      const view = body.getBoundingClientRect();
      return [...body.querySelectorAll("mark.wv-search")].some((m) => {
        const r = m.getBoundingClientRect();
        return (
          m.textContent.toLowerCase() === query &&
          r.top >= view.top &&
          r.bottom <= view.bottom
        );
      });
    };
    window.__times = [];
    input.addEventListener(
      "keydown",
      (e) => {
        const start = e.timeStamp;
        // Looked for before each frame is drawn; the frame after the one that drew them has
        // begun once a task runs after the next frame's callbacks.
        const look = () => {
          if (!marked()) return requestAnimationFrame(look);
          requestAnimationFrame(() =>
            setTimeout(() => window.__times.push(performance.now() - start)),
          );
        };
        requestAnimationFrame(look);
      },
      true,
    );
  }, `${tab} text`);
  for (const [i, key] of [...query].entries()) {
    await box.press(key);
    await page.waitForFunction((n) => window.__times.length > n, i, {
      timeout: 60_000,
    });
  }
  await box.press("Escape");
  return page.evaluate(() => window.__times);
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const program = await startProgram();
const browser = await launchBrowser({ full: true });
try {
  const name = "Big";
  const answer = await postToPlugin(program, "/blueprint", {
    project: "Find Bench",
    blueprint: "BP_Find",
    functions: [
      chainFunction(name, NODES, {
        callName: (i) =>
          i === NODES - 10 ? "Jump To Spawn" : `Call ${i % 37}`,
      }),
    ],
  });
  if (answer.status !== 200) throw new Error(`post: ${answer.status}`);
  const projects = await command(program, "list_projects");
  if (!projects.some((p) => p.name === "Find Bench"))
    throw new Error("no project");

  console.log(
    `find marks, ${NODES}-node function, queries typed key by key, ${ROUNDS} pages each`,
  );
  for (const tab of ["BGL", "Pseudocode"])
    for (const query of QUERIES) {
      const times = [];
      for (let r = 0; r < ROUNDS; r++) {
        const page = await openFunction(browser, program.url, name);
        times.push(...(await typeQuery(page, tab, query)));
        await page.close();
      }
      const worst = Math.max(...times);
      console.log(
        `${tab.padEnd(11)} ${`"${query}"`.padEnd(10)} keystroke to marks in view: worst ` +
          `${worst.toFixed(1).padStart(6)} ms, median ${median(times).toFixed(1).padStart(6)} ms   ` +
          `(limit ${LIMIT_MS} ms: ${(LIMIT_MS / worst).toFixed(2)}x inside it at the worst)`,
      );
    }
} finally {
  await browser.close();
  await program.stop();
}
