import { test } from "node:test";
import assert from "node:assert/strict";
import {
  createBlueprint,
  deleteByMenu,
  drawnInOrder,
  failCommand,
  invoke,
  MANY_LINES,
  openAgain,
  openProject,
  planningSession,
  typeAsStoredElsewhere,
} from "./planning.mjs";
import { callsOf, eventually, settled, toastWhile } from "./waits.mjs";

const session = planningSession();

// Saving a description of 500,000 lines (3.4 MB) through the bridge and the store: seconds on a
// quiet machine; the limit leaves a busy one room.
const LONG_SAVE_LIMIT_MS = 30_000;

const HOSTILE = '<img src=x onerror="window.__hit=1"> Jump';
const cardsOf = (project) =>
  invoke(session, "list_cards", { projectId: project.id });

async function addCards(project, titles) {
  for (const title of titles)
    await invoke(session, "create_card", {
      input: { project_id: project.id, kind: "note", title },
    });
}

test("a note added from a Blueprint's menu is stored with that Blueprint", async () => {
  const { page, project, blueprint } = await openProject(session, {
    section: "Blueprints (Ctrl+1)",
    setup: async (project) => ({
      blueprint: await createBlueprint(session, project),
    }),
  });
  await page.getByText("BP_Door", { exact: true }).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Add note…" }).click();
  const dialog = page.getByRole("dialog", { name: "New Card" });
  assert.equal(await dialog.getByLabel("Blueprint").inputValue(), blueprint.id);
  assert.equal(
    await dialog
      .getByRole("button", { name: "Note" })
      .getAttribute("aria-pressed"),
    "true",
  );
  await dialog.getByLabel("Title").fill("  Hinge squeaks  ");
  await toastWhile(page, "Card created", () =>
    dialog.getByLabel("Title").press("Enter"),
  );
  await dialog.waitFor({ state: "detached" });
  // The toast leaves by itself.
  await page
    .getByRole("status")
    .filter({ hasText: "Card created" })
    .waitFor({ state: "detached" });

  const [card] = await cardsOf(project);
  assert.equal(card.title, "Hinge squeaks");
  assert.equal(card.blueprint_id, blueprint.id);
  assert.equal(card.function_id, null);
  assert.equal(card.created_by, "user");
  await page.close();
});

test("Enter pressed twice while a create runs makes one card", async () => {
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
  });
  // Hold the create back until the second Enter has landed, so it lands while the first runs.
  let release;
  const held = new Promise((r) => (release = r));
  await page.route("**/ipc/create_card", async (route) => {
    await held;
    await route.continue();
  });
  await page.getByRole("button", { name: "+ New" }).click();
  const title = page
    .getByRole("dialog", { name: "New Card" })
    .getByLabel("Title");
  await title.fill("Once only");
  await title.press("Enter");
  await title.press("Enter");
  release();
  await page.getByRole("article", { name: "Once only" }).waitFor();
  // A second create, had the page sent one, has been answered by now.
  await settled(page);
  assert.deepEqual(
    (await cardsOf(project)).map((c) => c.title),
    ["Once only"],
  );
  await page.close();
});

test("a card moves through the statuses by its pill, its menu and the pane", async () => {
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) => addCards(p, [HOSTILE]),
  });
  const tile = page.getByRole("article", { name: HOSTILE });
  // A stored title is shown as the text it is.
  assert.equal(await tile.getByRole("heading").textContent(), HOSTILE);
  const status = async () => (await cardsOf(project))[0].status;

  await tile.getByTitle("Click to change status").click();
  await eventually(async () => (await status()) === "in_progress", {
    what: "in progress",
  });
  await tile.getByText("In Progress").waitFor();

  await tile.click({ button: "right" });
  await page.getByRole("menuitem", { name: "○ Done" }).click();
  await eventually(async () => (await status()) === "done", { what: "done" });
  await page.getByRole("menu").waitFor({ state: "detached" });

  await tile.click();
  const pane = page.getByRole("complementary", { name: "Card details" });
  await pane.getByTitle("Cycle status").click();
  await eventually(async () => (await status()) === "open", {
    what: "open again",
  });
  assert.equal(await page.evaluate(() => window.__hit), undefined);
  await page.close();
});

test("dragging a tile by its grip stores the new order", async () => {
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) => addCards(p, ["First", "Second", "Third"]),
  });
  const third = page.getByRole("article", { name: "Third" });
  const first = page.getByRole("article", { name: "First" });
  await third.hover();
  const grip = await third.getByLabel("Drag to reorder").boundingBox();
  const target = await first.boundingBox();
  const lists = (await callsOf(page, "list_cards")).length;

  await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
  await page.mouse.down();
  await page.mouse.move(target.x + 20, target.y + 40, { steps: 8 });
  await page.mouse.up();

  await eventually(
    async () =>
      (await cardsOf(project)).map((c) => c.title).join() ===
      "Third,First,Second",
    { what: "the dragged card first" },
  );
  await settled(page);
  // The drop opened nothing.
  assert.equal(
    await page.getByRole("complementary", { name: "Card details" }).count(),
    0,
  );
  const shown = await page
    .getByRole("list", { name: "Cards" })
    .getByRole("article")
    .allTextContents();
  assert.match(shown[0], /^Third/);
  // The board keeps the order it made; it asks for no list.
  assert.equal((await callsOf(page, "list_cards")).length, lists);
  await page.close();
});

test("malformed stored list state and pane width fall back to their defaults", async () => {
  const { page } = await openProject(session, {
    setup: (p) => addCards(p, ["Stored state"]),
  });
  for (const [groups, width] of [
    ["5", "wide"],
    ["{}", "NaN"],
  ]) {
    await page.evaluate(
      ([g, w]) => {
        localStorage.setItem("wv_cards_expanded", g);
        localStorage.setItem("wv_cards_detail_width", w);
      },
      [groups, width],
    );
    await page.getByRole("button", { name: "Home" }).click();
    await page.getByRole("button", { name: "Cards (Ctrl+2)" }).click();
    // Only "All" is open, and it lists the card.
    const sidebarRows = page.getByRole("list", { name: "Card groups" });
    await sidebarRows.getByTitle("Stored state").waitFor();
    assert.equal(
      await sidebarRows.getByRole("button", { name: "Collapse All" }).count(),
      1,
    );
    assert.equal(
      await sidebarRows.getByRole("button", { name: "Collapse Bug" }).count(),
      0,
    );
    await page.getByRole("article", { name: "Stored state" }).click();
    const pane = page.getByRole("complementary", { name: "Card details" });
    assert.equal(Math.round((await pane.boundingBox()).width), 340);
    await pane.getByLabel("Close details").click();
  }
  await page.close();
});

test("a thousand cards load and filter without stalling the page", async () => {
  const { page, project } = await openProject(session, {
    setup: async (p) => {
      for (let i = 0; i < 1000; i++)
        await invoke(session, "create_card", {
          input: {
            project_id: p.id,
            kind: i % 2 ? "bug" : "feature",
            title: `Card ${i}`,
          },
        });
    },
  });
  await page.getByRole("button", { name: "Cards (Ctrl+2)" }).click();
  await page.getByRole("article", { name: "Card 0", exact: true }).waitFor();
  // Only the rows in view are drawn.
  assert.ok((await page.getByRole("article").count()) < 100);
  await page.getByRole("tab", { name: /^Bug/ }).click();
  await page.getByRole("article", { name: "Card 1", exact: true }).waitFor();
  assert.equal((await cardsOf(project)).length, 1000);
  await page.close();
});

test("the sidebar list opens cards, asks the board for a new one and changes statuses", async () => {
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) => addCards(p, ["Listed note"]),
  });
  const groups = page.getByRole("list", { name: "Card groups" });
  await groups.getByTitle("Listed note").click();
  const pane = page.getByRole("complementary", { name: "Card details" });
  assert.equal(await pane.getByLabel("Card title").inputValue(), "Listed note");

  // The Bug group's label sets the board's filter, so "+" opens the board's modal on Bug.
  await groups.getByRole("button", { name: /^Bug/ }).click();
  await page.getByRole("tab", { name: /^Bug/, selected: true }).waitFor();
  await page.getByRole("button", { name: "New card" }).click();
  const dialog = page.getByRole("dialog", { name: "New Card" });
  assert.equal(
    await dialog
      .getByRole("button", { name: "Bug" })
      .getAttribute("aria-pressed"),
    "true",
  );
  await dialog.getByLabel("Title").fill("Listed bug");
  await dialog.getByRole("button", { name: "Create" }).click();
  // Listed under All and under the now open Bug group.
  await groups.getByTitle("Listed bug").nth(1).waitFor();

  await groups.getByTitle("Listed bug").first().click({ button: "right" });
  await page.getByRole("menuitem", { name: "○ In Progress" }).click();
  await eventually(
    async () =>
      (await cardsOf(project)).find((c) => c.title === "Listed bug")?.status ===
      "in_progress",
    { what: "the bug in progress" },
  );
  await page.close();
});

test("the board, the pane and the sidebar list agree after each change", async () => {
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) => addCards(p, ["Alpha", "Beta"]),
  });
  const groups = page.getByRole("list", { name: "Card groups" });
  const pane = page.getByRole("complementary", { name: "Card details" });
  const allCount = () =>
    groups.getByRole("button", { name: /^All/ }).textContent();

  // A status chosen in the sidebar shows on the tile and in the open pane.
  await page.getByRole("article", { name: "Alpha" }).click();
  await groups.getByTitle("Alpha").click({ button: "right" });
  await page.getByRole("menuitem", { name: "○ Done" }).click();
  await page
    .getByRole("article", { name: "Alpha" })
    .getByTitle("Click to change status")
    .filter({ hasText: "Done" })
    .waitFor();
  await pane.getByText("Done", { exact: true }).waitFor();

  // A title saved in the pane reaches the sidebar and the tile.
  await pane.getByLabel("Card title").fill("Alpha two");
  await pane.getByRole("button", { name: "Save" }).click();
  await groups.getByTitle("Alpha two").waitFor();
  await page.getByRole("article", { name: "Alpha two" }).waitFor();

  // Deleting the open card from the sidebar closes the pane and takes the tile.
  await deleteByMenu(page, groups.getByTitle("Alpha two"), "Card");
  await pane.waitFor({ state: "detached" });
  await page.getByRole("article", { name: "Alpha two" }).waitFor({
    state: "detached",
  });
  assert.match(await allCount(), /^All1$/);

  // Deleting from the pane takes the card out of the sidebar list.
  await page.getByRole("article", { name: "Beta" }).click();
  await pane.getByRole("button", { name: "Delete" }).click();
  await groups.getByTitle("Beta").waitFor({ state: "detached" });
  assert.match(await allCount(), /^All0$/);
  assert.deepEqual(await cardsOf(project), []);
  await page.close();
});

test("two pages saving one card keep each other's fields", async () => {
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) => addCards(p, ["Alpha"]),
  });
  const other = await openAgain(session, project, "Cards (Ctrl+2)");
  for (const p of [page, other])
    await p.getByRole("article", { name: "Alpha" }).click();
  const paneA = page.getByRole("complementary", { name: "Card details" });
  const paneB = other.getByRole("complementary", { name: "Card details" });

  await paneA.getByLabel("Card title").fill("Alpha-A");
  await toastWhile(page, "Card saved", () =>
    paneA.getByRole("button", { name: "Save" }).click(),
  );
  await paneB.getByLabel("Card description").fill("body-B");
  await toastWhile(other, "Card saved", () =>
    paneB.getByRole("button", { name: "Save" }).click(),
  );
  const [card] = await cardsOf(project);
  assert.deepEqual([card.title, card.body], ["Alpha-A", "body-B"]);

  // A save of a card another page deleted says so and keeps the typed text.
  await invoke(session, "delete_card", { id: card.id });
  await paneB.getByLabel("Card description").fill("kept text");
  await toastWhile(other, "Failed to save card", () =>
    paneB.getByRole("button", { name: "Save" }).click(),
  );
  assert.equal(
    await paneB.getByLabel("Card description").inputValue(),
    "kept text",
  );
  await other.close();
  await page.close();
});

test("failing card actions show their errors and keep what was typed", async () => {
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) => addCards(p, ["First", "Second"]),
  });
  const cases = [
    {
      command: "create_card",
      act: async () => {
        await page.getByRole("button", { name: "+ New" }).click();
        const dialog = page.getByRole("dialog", { name: "New Card" });
        await dialog.getByLabel("Title").fill("Typed title");
        await dialog.getByRole("button", { name: "Create" }).click();
        await dialog
          .getByRole("alert")
          .filter({ hasText: "Could not create card: disk I/O error" })
          .waitFor();
        assert.equal(
          await dialog.getByLabel("Title").inputValue(),
          "Typed title",
        );
        await dialog.getByRole("button", { name: "Cancel" }).click();
      },
    },
    {
      command: "update_card",
      act: async () => {
        await toastWhile(
          page,
          "Could not change the status: disk I/O error",
          () =>
            page
              .getByRole("article", { name: "First" })
              .getByTitle("Click to change status")
              .click(),
        );
        await page
          .getByRole("article", { name: "First" })
          .getByText("Open", { exact: true })
          .waitFor();
      },
    },
    {
      command: "delete_card",
      act: async () => {
        await page.getByRole("article", { name: "First" }).hover();
        await page
          .getByRole("article", { name: "First" })
          .getByRole("button", { name: "Delete" })
          .click();
        const confirm = page.getByRole("dialog", { name: "Delete Card?" });
        await confirm.getByRole("button", { name: "Delete" }).click();
        await confirm
          .getByRole("alert")
          .filter({ hasText: "Could not delete: disk I/O error" })
          .waitFor();
        await confirm.getByRole("button", { name: "Cancel" }).click();
      },
    },
    {
      command: "reorder_cards",
      act: async () => {
        const second = page.getByRole("article", { name: "Second" });
        await second.hover();
        const grip = await second.getByLabel("Drag to reorder").boundingBox();
        const target = await page
          .getByRole("article", { name: "First" })
          .boundingBox();
        await page.mouse.move(grip.x + 4, grip.y + 4);
        await page.mouse.down();
        await page.mouse.move(target.x + 20, target.y + 40, { steps: 8 });
        await toastWhile(page, "Could not move the card: disk I/O error", () =>
          page.mouse.up(),
        );
        // The old order is back on screen.
        await eventually(
          async () =>
            /^First/.test(
              (await page.getByRole("article").allTextContents())[0],
            ),
          { what: "the old order" },
        );
      },
    },
  ];
  for (const { command, act } of cases) {
    await failCommand(page, command);
    await act();
    await page.unroute(`**/ipc/${command}`);
  }
  assert.deepEqual(
    (await cardsOf(project)).map((c) => [c.title, c.status]),
    [
      ["First", "open"],
      ["Second", "open"],
    ],
  );
  await page.close();
});

test("the board's filter row fits and stays reachable beside the chat and the pane", async () => {
  // A card of every kind: each tab carries its count badge, the widest the row gets.
  const { page } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: async (p) => {
      for (const kind of ["bug", "feature", "note", "design"])
        await invoke(session, "create_card", {
          input: { project_id: p.id, kind, title: `Fit ${kind}` },
        });
    },
  });
  await page.getByRole("article", { name: "Fit note" }).click();
  const tabs = page.getByRole("tablist", { name: "Card kinds" });
  const controls = [
    ...["All", "Bug", "Feature", "Note", "Design"].map((name) =>
      tabs.getByRole("tab", { name }),
    ),
    page.getByLabel("Status filter"),
    page.getByRole("button", { name: "+ New" }),
  ];
  for (const [width, height] of [
    [1024, 640],
    [1280, 800],
    [1440, 900],
  ]) {
    await page.setViewportSize({ width, height });
    for (const chat of [false, true]) {
      const toggle = page.getByRole("button", { name: "AI Chat" });
      if ((await toggle.getAttribute("aria-pressed")) !== String(chat))
        await toggle.click();
      const where = `${width}x${height}, chat ${chat ? "open" : "closed"}`;
      for (const control of controls) {
        // Inside the filter row and, for a tab, inside the row of tabs; drawn on top.
        const faults = await control.evaluate((el) => {
          const box = el.getBoundingClientRect();
          const bar = document.querySelector(
            '[role="tablist"][aria-label="Card kinds"]',
          ).parentElement;
          const outside = (outer) => {
            const o = outer.getBoundingClientRect();
            return Math.max(
              o.left - box.left,
              box.right - o.right,
              o.top - box.top,
              box.bottom - o.bottom,
            );
          };
          const hit = document.elementFromPoint(
            box.left + box.width / 2,
            box.top + box.height / 2,
          );
          const tabRow = el.closest('[role="tablist"]');
          return [
            outside(bar) > 0.5 && `out of the filter row by ${outside(bar)}px`,
            tabRow &&
              outside(tabRow) > 0.5 &&
              `out of the tabs' row by ${outside(tabRow)}px`,
            box.right > window.innerWidth && "past the window",
            !(hit === el || el.contains(hit)) && "covered",
          ].filter(Boolean);
        });
        assert.deepEqual(
          faults,
          [],
          `${(await control.getAttribute("aria-label")) ?? (await control.textContent())} at ${where}`,
        );
      }
      // Every button of the pane stays inside it.
      const pane = page.getByRole("complementary", { name: "Card details" });
      const inside = await pane.evaluate((aside) => {
        const box = aside.getBoundingClientRect();
        return [...aside.querySelectorAll("button, select, input, textarea")]
          .filter((el) => {
            const r = el.getBoundingClientRect();
            return r.left < box.left - 1 || r.right > box.right + 1;
          })
          .map((el) => el.textContent || el.getAttribute("aria-label"));
      });
      assert.deepEqual(inside, [], `pane controls cut at ${where}`);
      // As wide as "All statuses" and its arrow, not the width of the bar.
      const select = await page.getByLabel("Status filter").boundingBox();
      assert.ok(
        select.width < 160,
        `status filter ${select.width}px at ${where}`,
      );
    }
  }
  await page.close();
});

test("a title with a right-to-left override keeps the text after it in order", async () => {
  const title = "RTL\u202E Pick";
  const { page } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) => addCards(p, [title]),
  });
  const tile = page.getByRole("article", { name: title });
  await tile.hover();
  await tile.getByRole("button", { name: "Delete" }).click();
  const message = page
    .getByRole("dialog", { name: "Delete Card?" })
    .getByText("permanently");
  assert.ok(await drawnInOrder(message, "will", "deleted"));
  await page.getByRole("button", { name: "Cancel" }).click();
  await tile.click();
  const name = tile.getByRole("heading").locator("bdi");
  assert.equal(await name.getAttribute("dir"), "auto");
  assert.equal(
    await name.evaluate((el) => getComputedStyle(el).unicodeBidi),
    "isolate",
  );
  await page.close();
});

test("a 500,000-line description survives edits at its start and its end", async () => {
  const body = Array.from({ length: 500_000 }, (_, i) => `${i}`).join("\n");
  const { page, project } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) =>
      invoke(session, "create_card", {
        input: { project_id: p.id, kind: "note", title: "Long", body },
      }),
  });
  await page.getByRole("article", { name: "Long" }).click();
  const pane = page.getByRole("complementary", { name: "Card details" });
  await pane.getByLabel("Card description").click();
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("Z");
  await page.keyboard.press("Control+End");
  await page.keyboard.type("E");
  assertSameText(await savedBody(page, pane, project), `Z${body}E`);
  await page.close();
});

/** Fails at the first character where the two texts part, showing a little of each there. */
function assertSameText(actual, expected) {
  let at = 0;
  while (at < expected.length && actual[at] === expected[at]) at++;
  assert.equal(
    actual.slice(Math.max(0, at - 20), at + 20),
    expected.slice(Math.max(0, at - 20), at + 20),
  );
  assert.equal(actual.length, expected.length);
}

const LONG_LINES = Array.from({ length: 500_000 }, (_, i) => `${i}`);
const LONG_BODY = LONG_LINES.join("\n");

/**
 * What a plain text box holds after the same keys, in the same page, for the long text. A plain
 * box takes minutes over 500,000 lines on a busy machine, so it holds the first and last 2,000
 * (the keys reach no further) and the lines between are put back where they were cut.
 */
async function plainBoxAfter(page, keys) {
  const head = LONG_LINES.slice(0, 2_000).join("\n");
  const tail = LONG_LINES.slice(-2_000).join("\n");
  const seam = `${LONG_LINES[1_999]}\n${LONG_LINES[498_000]}`;
  await page.evaluate((text) => {
    const box = document.createElement("textarea");
    box.id = "plain-box";
    box.style.cssText =
      "position:fixed;left:0;top:0;width:400px;height:300px;z-index:2147483647";
    box.value = text;
    document.body.append(box);
  }, `${head}\n${tail}`);
  const box = page.locator("#plain-box");
  await box.focus();
  await keys(page);
  const value = await box.inputValue();
  await box.evaluate((el) => el.remove());
  assert.equal(value.split(seam).length, 2, "the keys left the cut alone");
  return value.replace(seam, () => LONG_LINES.slice(1_999, 498_001).join("\n"));
}

/** A card with a long description, its pane open and the box focused. */
async function openLongCard(body) {
  const opened = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) =>
      invoke(session, "create_card", {
        input: { project_id: p.id, kind: "note", title: "Long", body },
      }),
  });
  const { page } = opened;
  await page.getByRole("article", { name: "Long" }).click();
  const pane = page.getByRole("complementary", { name: "Card details" });
  await pane.getByLabel("Card description").click();
  return { ...opened, pane };
}

/** Saves the pane and answers the stored description. */
async function savedBody(page, pane, project) {
  await toastWhile(
    page,
    "Card saved",
    () => pane.getByRole("button", { name: "Save" }).click(),
    { timeout: LONG_SAVE_LIMIT_MS },
  );
  const [card] = await cardsOf(project);
  return card.body;
}

const press = async (page, key, times = 1) => {
  for (let i = 0; i < times; i++) await page.keyboard.press(key);
};

test("undo in a 500,000-line description steps through the user's edits as a plain box does", async () => {
  const keys = async (page) => {
    await press(page, "Control+Home");
    await page.keyboard.type("A");
    await press(page, "Control+End");
    await page.keyboard.type("B");
    await press(page, "Control+z", 3);
    await page.keyboard.type("C");
  };
  const { page, pane, project } = await openLongCard(LONG_BODY);
  await keys(page);
  const stored = await savedBody(page, pane, project);
  assertSameText(stored, await plainBoxAfter(page, keys));
  assertSameText(stored, `C${LONG_BODY}`);
  await page.close();
});

test("a deletion across many screens, a paste of lines, undo and redo end as in a plain box", async () => {
  const keys = async (page) => {
    await press(page, "Control+Home");
    await press(page, "ArrowDown", 5);
    await press(page, "Shift+ArrowDown", 150);
    await press(page, "Backspace");
    await page.keyboard.type("x");
    await press(page, "ArrowDown", 3);
    await press(page, "Control+v");
    await press(page, "Control+z", 2);
    await press(page, "Control+Shift+z");
  };
  const { page, pane, project } = await openLongCard(LONG_BODY);
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.evaluate(() =>
    navigator.clipboard.writeText("pasted 1\npasted 2\n😀 שלום"),
  );
  await keys(page);
  const stored = await savedBody(page, pane, project);
  assertSameText(stored, await plainBoxAfter(page, keys));
  assertSameText(
    stored,
    [
      ...LONG_LINES.slice(0, 5),
      `x${LONG_LINES[155]}`,
      ...LONG_LINES.slice(156),
    ].join("\n"),
  );
  await page.close();
});

/** Clicks the pane's Save and answers the text of the first toast it shows. */
const saveToast = (page) =>
  toastWhile(
    page,
    "",
    () =>
      page
        .getByRole("complementary", { name: "Card details" })
        .getByRole("button", { name: "Save" })
        .click(),
    { timeout: LONG_SAVE_LIMIT_MS },
  );

for (const { when, holdFirst } of [
  { when: "at once", holdFirst: false },
  // The first page's write reaches the store only after the second page's was stored.
  {
    when: "with the first write held until the second is stored",
    holdFirst: true,
  },
])
  test(`two pages saving edits at both ends of a 60,000-line description ${when} keep both, or tell the one that cannot`, async () => {
    const lines = Array.from({ length: 60_000 }, (_, i) => `ln${i} ab`);
    const { page, project } = await openLongCard(lines.join("\n"));
    const other = await openAgain(session, project, "Cards (Ctrl+2)");
    await other.getByRole("article", { name: "Long" }).click();
    await other
      .getByRole("complementary", { name: "Card details" })
      .getByLabel("Card description")
      .click();
    await press(page, "Control+Home");
    await page.keyboard.type("first ");
    await press(other, "Control+End");
    await other.keyboard.type(" last");
    const texts = {
      first: ["first " + lines[0], ...lines.slice(1)].join("\n"),
      last: [...lines.slice(0, -1), lines.at(-1) + " last"].join("\n"),
      both: [
        "first " + lines[0],
        ...lines.slice(1, -1),
        lines.at(-1) + " last",
      ].join("\n"),
    };

    let held = 0;
    let secondStored;
    const stored = new Promise((resolve) => (secondStored = resolve));
    if (holdFirst)
      await page.route("**/ipc/update_card", async (route) => {
        if (held++ === 0) await stored;
        await route.continue();
      });
    const [first, second] = await Promise.all([
      saveToast(page),
      saveToast(other).finally(secondStored),
    ]);
    if (holdFirst) assert.ok(held > 0, "the first page's write was held");

    const body = (await cardsOf(project))[0].body;
    // The lines the editor draws at its caret.
    const linesOf = (p) =>
      p
        .getByRole("complementary", { name: "Card details" })
        .locator(".cm-line");
    const saved = (toast) => toast.includes("Card saved");
    const told = (toast) => toast.includes("changed elsewhere");
    if (told(first)) {
      assert.ok(saved(second), second);
      assertSameText(body, texts.last);
      assert.equal(await linesOf(page).first().textContent(), "first ln0 ab");
    } else if (told(second)) {
      assert.ok(saved(first), first);
      assertSameText(body, texts.first);
      assert.equal(
        await linesOf(other).last().textContent(),
        "ln59999 ab last",
      );
    } else {
      assert.ok(saved(first) && saved(second), `${first} / ${second}`);
      assertSameText(body, texts.both);
    }
    await other.close();
    await page.close();
  });

/** The board of a new project whose one card, "Shared", holds the description. */
const openShared = (body) =>
  openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) =>
      invoke(session, "create_card", {
        input: { project_id: p.id, kind: "note", title: "Shared", body },
      }),
  });

test("an open pane shows a description stored elsewhere and saves over a newer one only where they do not meet", async () => {
  const { page, project } = await openShared("first\nmiddle\nlast");
  const [card] = await cardsOf(project);
  const store = (body) =>
    invoke(session, "update_card", { id: card.id, input: { body } });
  const tile = page.getByRole("article", { name: "Shared" });
  const pane = page.getByRole("complementary", { name: "Card details" });
  const box = pane.getByLabel("Card description");
  const save = (sign) =>
    toastWhile(page, sign, () =>
      pane.getByRole("button", { name: "Save" }).click(),
    );
  await tile.click();

  // Untouched, the open pane takes the newer text when the page gets the focus back.
  await store("first\nmiddle A\nlast");
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("focus")));
  await eventually(
    async () => (await box.inputValue()) === "first\nmiddle A\nlast",
    { what: "the newer text in the pane" },
  );

  // A save over a change made elsewhere at the same line is refused; the typed text stays.
  await box.fill("first\nmiddle B\nlast");
  await store("first\nmiddle C\nlast");
  await save("changed elsewhere");
  assert.equal(await box.inputValue(), "first\nmiddle B\nlast");
  assert.equal((await cardsOf(project))[0].body, "first\nmiddle C\nlast");

  // A change elsewhere at another line is joined with the user's.
  await store("first\nmiddle C\nlast!");
  await save("Card saved");
  assert.equal((await cardsOf(project))[0].body, "first\nmiddle B\nlast!");
  await eventually(
    async () => (await box.inputValue()) === "first\nmiddle B\nlast!",
    { what: "the joined text in the pane" },
  );

  // A card deleted elsewhere is said to be gone, and the typed text stays.
  await invoke(session, "delete_card", { id: card.id });
  await box.fill("kept");
  await save("no longer exists");
  assert.equal(await box.inputValue(), "kept");
  await page.close();
});

test("keys typed in a long description just before a text stored elsewhere arrives are kept", async () => {
  const { page, project } = await openShared(MANY_LINES.join("\n"));
  const [card] = await cardsOf(project);
  const pane = page.getByRole("complementary", { name: "Card details" });
  const content = pane.locator('.cm-content[aria-label="Card description"]');
  await page.getByRole("article", { name: "Shared" }).click();
  await typeAsStoredElsewhere(page, content, (body) =>
    invoke(session, "update_card", { id: card.id, input: { body } }),
  );
  await pane.getByRole("note").filter({ hasText: "Unsaved changes" }).waitFor();
  const text = await content.evaluate((el) =>
    el.cmTile.root.view.state.doc.toString(),
  );
  assert.ok(text.startsWith("line 0abc\n"));

  await toastWhile(page, "Card saved", () =>
    pane.getByRole("button", { name: "Save" }).click(),
  );
  const joined = ["line 0abc", ...MANY_LINES.slice(1, -1), "changed elsewhere"];
  assert.equal((await cardsOf(project))[0].body, joined.join("\n"));
  await page.close();
});

test("the pane opens at its stored width and a drag of its edge stores 280 to 600 px, no more than the board holds", async () => {
  const { page } = await openProject(session, {
    section: "Cards (Ctrl+2)",
    setup: (p) => addCards(p, ["Wide"]),
  });
  const pane = page.getByRole("complementary", { name: "Card details" });
  const paneWidth = async () => Math.round((await pane.boundingBox()).width);
  const stored = () =>
    page.evaluate(() => localStorage.getItem("wv_cards_detail_width"));
  /** Opens the card on a board that has read `width` from storage at its mount. */
  async function openAt(viewport, width) {
    await page.setViewportSize(viewport);
    await page.evaluate(
      (w) => localStorage.setItem("wv_cards_detail_width", w),
      width,
    );
    await page.getByRole("button", { name: "Home" }).click();
    await page.getByRole("button", { name: "Cards (Ctrl+2)" }).click();
    await page.getByRole("article", { name: "Wide" }).click();
    return pane.getByRole("separator", { name: "Resize card details" });
  }

  // A stored width wider than a drag may make opens as stored where the board holds it.
  await openAt({ width: 1280, height: 800 }, "650");
  assert.equal(await paneWidth(), 650);

  // The widest pane each board holds beside one column of cards: 1,152 - 280 - 2 × 16 = 840
  // at 1440 × 900, 736 - 312 = 424 at 1024 × 640.
  const cases = [
    {
      name: "wide drag, wide board",
      at: [1440, 900],
      from: "500",
      by: -2000,
      want: 600,
    },
    {
      name: "wide drag, narrow board",
      at: [1024, 640],
      from: "340",
      by: -2000,
      want: 424,
    },
    { name: "narrow drag", at: [1440, 900], from: "500", by: 2000, want: 280 },
    {
      name: "press without a move, stored 900",
      at: [1440, 900],
      from: "900",
      by: 0,
      want: 600,
    },
  ];
  for (const c of cases) {
    const handle = await openAt({ width: c.at[0], height: c.at[1] }, c.from);
    const box = await handle.boundingBox();
    const y = box.y + 100;
    await page.mouse.move(box.x + 2, y);
    await page.mouse.down();
    if (c.by !== 0) {
      // The drag moves the pane from the width shown, from its first pixel.
      const start = await paneWidth();
      await page.mouse.move(box.x + 1, y);
      await eventually(async () => (await paneWidth()) === start + 1, {
        what: `${c.name}: the pane one pixel wider`,
      });
      await page.mouse.move(box.x + 2 + c.by, y, { steps: 4 });
    }
    await page.mouse.up();
    await eventually(
      async () =>
        (await stored()) === String(c.want) && (await paneWidth()) === c.want,
      { what: `${c.name}: the pane ${c.want} px wide, stored so` },
    );
    await pane.getByLabel("Close details").click();
  }
  await page.close();
});
