// Engine nodes and the text tabs read right at the supported window sizes: a call with ten inputs
// and twenty long outputs is drawn with no label cut and its wires on its pins; the first fit and
// Fit View keep every card inside the pane and off the minimap and the zoom buttons, however
// large the graph; the status bar counts the nodes of a function pasted as editor text; find in
// the BGL tab marks "->" and "→" alike; and the find box and the settings drawer leave the
// controls beside them in reach.
import { test } from "node:test";
import assert from "node:assert/strict";
import { programPerFile, reusedPage } from "./program.mjs";
import { postToPlugin } from "./sidebarClient.mjs";
import { animationsDone, eventually } from "./waits.mjs";
import {
  ENGINE_LABELS,
  PASTED_NODES,
  readingBlueprint,
} from "./engineNodes.mjs";
import {
  boxesOf,
  clearOfOverlays,
  cutTexts,
  reachable,
  wireEnds,
} from "./readingProbes.mjs";

const session = programPerFile();

const SIZES = [
  [1024, 640],
  [1280, 800],
  [1440, 900],
];
const PROJECT = "Reading";

let posted = false;
async function postOnce() {
  if (posted) return;
  const answer = await postToPlugin(
    session.program,
    "/blueprint",
    readingBlueprint(PROJECT),
  );
  assert.equal(answer.status, 200);
  posted = true;
}

async function openFunction([width, height], name) {
  await postOnce();
  const page = await reusedPage(session, { width, height });
  await page.route("**/version.json", (route) => route.abort());
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  await page.goto(session.program.url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(PROJECT, { exact: true })
    .click();
  await page
    .getByRole("tree", { name: "Blueprints" })
    .getByRole("treeitem", { name, exact: true })
    .click();
  return page;
}

const cards = (page) => page.locator("[data-node-card]");
const statusNodes = (page) =>
  page.locator("footer").getByText(/^(\d+|…) nodes$/);

test("an engine call reads whole, its wires meet its pins, and no card lies under the minimap or the zoom buttons", async () => {
  for (const size of SIZES) {
    const page = await openFunction(size, "FireWeapon");
    const where = `at ${size.join("×")}`;
    await eventually(async () => (await cards(page).count()) === 3);
    await page.evaluate(() => document.fonts.ready);
    const fit = page.locator(".react-flow__controls-fitview");
    for (const step of ["the first fit", "Fit View"]) {
      if (step === "Fit View") {
        await page.locator(".react-flow__controls-zoomin").click();
        await fit.click();
      }
      await eventually(async () => clearOfOverlays(await boxesOf(page)), {
        what: `every card inside the pane and off the overlays after ${step} ${where}`,
      });
    }
    assert.deepEqual(await cutTexts(page), [], `labels cut ${where}`);
    assert.equal(
      await page.locator("[data-node-card] [title]").count(),
      0,
      `no tooltip of a cut text ${where}`,
    );
    const trace = page.locator('.react-flow__node[data-id="eng-trace"]');
    for (const label of ENGINE_LABELS)
      assert.ok(
        (await page
          .locator("[data-node-card] span")
          .getByText(label, { exact: true })
          .count()) > 0,
        `"${label}" drawn ${where}`,
      );
    // An execution input, ten inputs, an execution output and twenty outputs: 21 rows.
    assert.equal(await trace.locator(".react-flow__handle").count(), 32);
    const width = await trace.evaluate((el) => el.offsetWidth);
    assert.ok(
      width > 360 && width <= 600,
      `the trace card is ${width} px wide`,
    );
    // Every handle sits on its card's edge; every wire starts and ends on a handle.
    const ends = await wireEnds(page);
    assert.equal(ends.wires, 4);
    assert.deepEqual(
      ends.offEdge,
      [],
      `handles off their card's edge ${where}`,
    );
    assert.deepEqual(ends.loose, [], `wire ends off their pins ${where}`);
    assert.equal(await statusNodes(page).textContent(), "3 nodes");
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test("Fit View fits a graph 13,000 by 28,000 units whole, from close up too", async () => {
  for (const size of SIZES) {
    const page = await openFunction(size, "Vast");
    const where = `at ${size.join("×")}`;
    await page.locator('[data-far-cards="50"]').waitFor();
    await eventually(async () => clearOfOverlays(await boxesOf(page)), {
      what: `the whole graph in the first view ${where}`,
    });
    const zoomIn = page.locator(".react-flow__controls-zoomin");
    for (let i = 0; i < 4; i++) await zoomIn.click();
    await eventually(async () => !clearOfOverlays(await boxesOf(page)), {
      what: `part of the graph outside the zoomed view ${where}`,
    });
    await page.locator(".react-flow__controls-fitview").click();
    const boxes = await eventually(
      async () => {
        const boxes = await boxesOf(page);
        return clearOfOverlays(boxes) && boxes;
      },
      { what: `the whole graph after Fit View ${where}` },
    );
    assert.ok(boxes.zoom < 0.05, `fitted below the usual floor: ${boxes.zoom}`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test("a function pasted as editor text counts its drawn nodes, and BGL find marks -> and → alike with Copy BGL in reach", async () => {
  for (const size of SIZES) {
    const page = await openFunction(size, "Pasted");
    const where = `at ${size.join("×")}`;
    await eventually(async () => (await cards(page).count()) === PASTED_NODES);
    await eventually(
      async () =>
        (await statusNodes(page).textContent()) === `${PASTED_NODES} nodes`,
      { what: `the status bar counting ${PASTED_NODES} nodes ${where}` },
    );
    const main = page.getByRole("main");
    await main.getByRole("tab", { name: "BGL" }).click();
    const text = main.getByLabel("BGL text", { exact: true });
    await text.waitFor();
    await page.keyboard.press("Control+f");
    const box = main.getByPlaceholder("Find…");
    // The marked text of each line that holds a mark.
    const markedLines = () =>
      text.locator("mark.wv-search").evaluateAll((marks) => {
        const lines = new Map();
        for (const m of marks) {
          const line = m.closest("div");
          lines.set(line, (lines.get(line) ?? "") + m.textContent);
        }
        return [...lines.values()];
      });
    const found = {};
    for (const query of ["-> SetA", "→ SetA"]) {
      await box.fill(query);
      found[query] = await eventually(
        async () => {
          const lines = await markedLines();
          return lines.length === 3 && lines;
        },
        { what: `three lines marked for "${query}" ${where}` },
      );
    }
    // The execution links are shown as "→", the data link as written.
    assert.deepEqual(found["-> SetA"].toSorted(), [
      "-> SetA",
      "→ SetA",
      "→ SetA",
    ]);
    assert.deepEqual(found["→ SetA"], found["-> SetA"]);
    const copy = main.getByRole("button", { name: "Copy BGL" });
    assert.ok(await reachable(copy), `Copy BGL under the find box ${where}`);
    assert.ok(await box.isVisible());
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test("the settings drawer leaves the window's buttons in reach", async () => {
  for (const size of SIZES) {
    const page = await openFunction(size, "FireWeapon");
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("dialog", { name: "Settings" }).waitFor();
    await animationsDone(page);
    for (const name of ["Minimize", "Maximize", "Close"])
      assert.ok(
        await reachable(page.getByRole("button", { name, exact: true })),
        `${name} under the drawer at ${size.join("×")}`,
      );
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});
