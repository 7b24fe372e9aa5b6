// The reading checks once more in the program's own window (WebKitGTK, under a virtual display),
// at the three window sizes: the engine call whole and clear of the overlays, a very large graph
// fitted whole, the pasted function's node count and its BGL find, and the window's buttons in
// reach beside the settings drawer.
import { test } from "node:test";
import assert from "node:assert/strict";
import { DRIVER, launchWindow } from "../../bench/window_launch.mjs";
import { postToPlugin } from "./sidebarClient.mjs";
import { animationsEndedInPage, eventually } from "./waits.mjs";
import { PASTED_NODES, readingBlueprint } from "./engineNodes.mjs";
import {
  boxesInPage,
  clearOfOverlays,
  cutTextsInPage,
  reachableInPage,
  wireEndsInPage,
} from "./readingProbes.mjs";

const SIZES = [
  [1024, 640],
  [1280, 800],
  [1440, 900],
];
const PROJECT = "Reading";
// Starting the window and its virtual display, and a first page, on a busy machine.
const WINDOW_LIMIT_MS = 120_000;

// The page's side: the probes, and presses as the page's own click handlers take them.
function pageSide(probes) {
  const button = (text) =>
    [...document.querySelectorAll("button")].find(
      (b) => b.textContent.trim() === text,
    );
  const setField = (field, value) => {
    const set = Object.getOwnPropertyDescriptor(
      HTMLInputElement.prototype,
      "value",
    ).set;
    set.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const markedLines = () => {
    const lines = new Map();
    for (const m of document.querySelectorAll(
      '[aria-label="BGL text"] mark.wv-search',
    )) {
      const line = m.closest("div");
      lines.set(line, (lines.get(line) ?? "") + m.textContent);
    }
    return [...lines.values()];
  };
  return {
    ...probes,
    press: (selector) => {
      const el = document.querySelector(selector);
      if (!el) return false;
      el.click();
      return true;
    },
    pressButton: (text) => {
      const b = button(text);
      b?.click();
      return !!b;
    },
    open: (name) => {
      const row = document.querySelector(
        `[role="treeitem"][aria-label="${name}"]`,
      );
      row?.click();
      return !!row;
    },
    tab: (label) => {
      const tab = [...document.querySelectorAll('[role="tab"]')].find(
        (t) => t.textContent.trim() === label,
      );
      tab?.click();
      return !!tab;
    },
    find: (query) => {
      const field = document.querySelector('input[placeholder="Find…"]');
      if (!field) return false;
      setField(field, query);
      return true;
    },
    // The marked lines once there are that many.
    markedLinesWhen: (count) => {
      const lines = markedLines();
      return lines.length === count && lines;
    },
    shown: (selector) => document.querySelector(selector) !== null,
    nodesInStatus: () =>
      document.querySelector("footer")?.textContent.match(/(\d+) nodes/)?.[1],
    cards: () => document.querySelectorAll("[data-node-card]").length,
    farCards: () =>
      document.querySelector("[data-far-cards]")?.dataset.farCards ?? null,
    reachableButton: (text) => probes.reachableInPage(button(text)),
    reachable: (selector) =>
      probes.reachableInPage(document.querySelector(selector)),
    // Open, and done sliding in.
    drawerOpen: () =>
      document.querySelector(
        '[role="dialog"][aria-label="Settings"][aria-hidden="false"]',
      ) !== null && probes.animationsEndedInPage(),
  };
}

async function openWindow(size) {
  const host = await launchWindow(
    DRIVER,
    { width: size[0], height: size[1] },
    "wirevane-reading-window-",
  );
  const answer = await postToPlugin(
    host.program,
    "/blueprint",
    readingBlueprint(PROJECT),
  );
  assert.equal(answer.status, 200);
  const probes = `{ boxesInPage: ${boxesInPage}, cutTextsInPage: ${cutTextsInPage}, wireEndsInPage: ${wireEndsInPage}, reachableInPage: ${reachableInPage}, animationsEndedInPage: ${animationsEndedInPage} }`;
  await host.run(`
    while (document.readyState !== "complete")
      await new Promise((r) => addEventListener("load", r, { once: true }));
    window.__reading = (${pageSide})(${probes});
    return true;`);
  const call = (expr) => host.run(`return window.__reading.${expr};`);
  const until = (expr, what) =>
    eventually(() => call(expr), { what, limitMs: WINDOW_LIMIT_MS });
  return { host, call, until };
}

test("the reading checks hold in the program's window", async () => {
  for (const size of SIZES) {
    const where = `at ${size.join("×")}`;
    const { host, call, until } = await openWindow(size);
    try {
      await until(
        `pressButton(${JSON.stringify(PROJECT)})`,
        `the project ${where}`,
      );
      await until(`open("FireWeapon")`, `the engine function ${where}`);
      await until(`cards() === 3`, `the engine call's cards ${where}`);
      await host.run("await document.fonts.ready; return true;");
      const clear = async () => clearOfOverlays(await call("boxesInPage()"));
      await eventually(clear, { what: `cards clear of the overlays ${where}` });
      assert.deepEqual(
        await call("cutTextsInPage()"),
        [],
        `labels cut ${where}`,
      );
      const ends = await call("wireEndsInPage()");
      assert.deepEqual([ends.wires, ends.offEdge, ends.loose], [4, [], []]);
      assert.equal(await call("nodesInStatus()"), "3");
      await call(`press(".react-flow__controls-zoomin")`);
      await call(`press(".react-flow__controls-fitview")`);
      await eventually(clear, { what: `cards clear after Fit View ${where}` });

      await until(`open("Vast")`, `the vast function ${where}`);
      await until(`farCards() === "50"`, `the far view ${where}`);
      await eventually(clear, {
        what: `the vast graph in the first view ${where}`,
      });
      for (let i = 0; i < 4; i++)
        await call(`press(".react-flow__controls-zoomin")`);
      await eventually(async () => !(await clear()), {
        what: `the vast graph partly outside when zoomed in ${where}`,
      });
      await call(`press(".react-flow__controls-fitview")`);
      await eventually(clear, {
        what: `the vast graph after Fit View ${where}`,
      });
      assert.ok((await call("boxesInPage()")).zoom < 0.05);

      await until(`open("Pasted")`, `the pasted function ${where}`);
      await until(
        `nodesInStatus() === "${PASTED_NODES}"`,
        `the status bar counting the pasted nodes ${where}`,
      );
      await until(`tab("BGL")`, `the BGL tab ${where}`);
      await until(`shown('[aria-label="BGL text"]')`, `the BGL text ${where}`);
      await host.run({ keys: ["ctrl+f"] });
      for (const query of ["-> SetA", "→ SetA"]) {
        await until(`find(${JSON.stringify(query)})`, `the find box ${where}`);
        const lines = await until(
          `markedLinesWhen(3)`,
          `three lines marked for "${query}" ${where}`,
        );
        assert.deepEqual(lines.toSorted(), ["-> SetA", "→ SetA", "→ SetA"]);
      }
      const copy = await call(`reachableButton("Copy BGL")`);
      assert.ok(copy, `Copy BGL under the find box ${where}`);

      await until(
        `press('button[title="Settings"]')`,
        `the Settings button ${where}`,
      );
      await until(`drawerOpen()`, `the settings drawer open ${where}`);
      for (const name of ["Minimize", "Maximize", "Close"])
        assert.ok(
          await call(`reachable('button[aria-label="${name}"]')`),
          `${name} under the drawer ${where}`,
        );
    } finally {
      await host.stop();
    }
  }
});
