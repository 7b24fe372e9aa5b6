// A long card description in the program's own window (WebKitGTK under a virtual display) takes
// the whole-text actions as the keyboard and the mouse give them through GTK, or the display's own
// pointer for a drag and drop: selecting to the text's ends, Select All, Shift+click and a drag
// after scrolling away, page keys, a triple click in a line of a megabyte, a drag and drop undone
// in one step, a CRLF text saved with line feeds alone, a click on the box's padding, Select All
// from a button, a middle click that pastes the display's primary selection, and a selection of
// the whole text that the display's primary selection holds whole.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { DRIVER, launchWindow } from "../../bench/window_launch.mjs";
import { postToPlugin } from "./sidebarClient.mjs";
import {
  assertPagesAlike,
  driverKey,
  makeSameBox,
  PAGE_STEPS,
  selectionIn,
} from "./pageKeys.mjs";
import { eventually } from "./waits.mjs";

// Made in the page: a text of megabytes through the driver's input would be read as a script.
const CARDS = {
  Words: `Array.from({ length: 1300 }, (_, i) =>
    Array.from({ length: 10 }, (_, j) => "word" + (i * 10 + j)).join(" ")).join("\\n")`,
  Lines: `Array.from({ length: 5001 }, (_, i) => "ln" + i + " ab").join("\\n")`,
  Line: `Array.from({ length: 150000 }, (_, i) => "w" + i).join(" ")`,
  Crlf: `Array.from({ length: 3000 }, (_, i) => "line " + i + " of a text with CRLF ends").join("\\r\\n")`,
};
const OVERVIEW = `Array.from({ length: 5001 }, (_, i) => "ov" + i).join("\\n")`;

// The page's side of each step, sent as source text: the editor (through the library's own link
// from its content node), waits for a state, and the view's geometry.
const PAGE = `
  const until = async (done) => {
    const end = performance.now() + 120_000;
    while (!done()) {
      if (performance.now() > end) throw new Error("timed out: " + done);
      await new Promise((r) => requestAnimationFrame(r));
    }
  };
  const editorOf = (selector) => document.querySelector(selector)?.cmTile?.root?.view;
  const editor = () => editorOf('.cm-content[aria-label="Card description"]');
  const overview = () => editorOf("#design-overview");
  const frames = async (n) => { for (let i = 0; i < n; i++) await new Promise((r) => requestAnimationFrame(r)); };
`;

let host = null;
let projectId = null;
let designId = null;

before(async () => {
  host = await launchWindow(
    DRIVER,
    { width: 1280, height: 800 },
    "wirevane-longtext-window-",
  );
  // A project posted by the plug-in shows in the page's list at once.
  const posted = await postToPlugin(host.program, "/blueprint", {
    project: "Long",
    blueprint: "BP_Long",
    functions: [{ name: "Idle" }],
  });
  assert.equal(posted.status, 200, posted.body);
  [projectId, designId] = await host.run(`
    while (document.readyState !== "complete")
      await new Promise((r) => addEventListener("load", r, { once: true }));
    const projects = JSON.parse(await window.__wirevane.invoke("list_projects", "{}"));
    const project = projects.find((p) => p.name === "Long");
    const cards = { ${Object.entries(CARDS)
      .map(([title, body]) => `${title}: ${body}`)
      .join(", ")} };
    for (const [title, body] of Object.entries(cards)) {
      const input = { project_id: project.id, kind: "note", title, body };
      await window.__wirevane.invoke("create_card", JSON.stringify({ input }));
    }
    const input = { project_id: project.id, title: "Overview", overview: ${OVERVIEW} };
    const design = JSON.parse(
      await window.__wirevane.invoke("create_design", JSON.stringify({ input })));
    return [project.id, design.id];`);
  await host.run(`${PAGE}
    // The events the page has seen, so that a step waits until it has seen its own.
    window.__seen = {};
    for (const type of ["keyup", "mousedown", "mouseup", "wheel", "dragstart", "dragenter", "drop", "dragend"])
      addEventListener(type, () => (window.__seen[type] = (window.__seen[type] ?? 0) + 1), true);
    // Where the drag was over last, as the view was told it, and what its end made of the drop.
    for (const type of ["dragenter", "dragover"])
      addEventListener(type, (e) => (window.__over = { x: e.clientX, y: e.clientY }), true);
    addEventListener("dragend", (e) => (window.__dropEffect = e.dataTransfer.dropEffect), true);
    const button = () => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Long");
    await until(button);
    button().click();
    await until(() => document.querySelector('[title="Cards (Ctrl+2)"]'));
    document.querySelector('[title="Cards (Ctrl+2)"]').click();
    await until(() => document.querySelector('article[aria-label="Crlf"]'));
    return true;`);
});

after(async () => {
  await host?.stop();
});

const inPage = (body) => host.run(`${PAGE}${body}`);

/** Page source answering the box on the screen of the editor `view` (page source), once drawn. */
const boxOf = (view) => `
    await until(() => ${view});
    await frames(2);
    const view = ${view};
    const box = view.scrollDOM.getBoundingClientRect();
    const lines = view.contentDOM.getBoundingClientRect();
    return { left: lines.left, top: box.top, right: box.right, bottom: box.bottom,
      padLeft: parseFloat(getComputedStyle(view.contentDOM.querySelector(".cm-line")).paddingLeft),
      length: view.state.doc.length };`;

/** Opens the card's pane; answers the editor's box on the screen. */
async function openCard(title) {
  return inPage(`
    document.querySelector('[title="Cards (Ctrl+2)"]').click();
    document.querySelector('[aria-label="Close details"]')?.click();
    // A toast of the last test gone first: it may lie over the box.
    await until(() => !editor() && !document.querySelector('[role="status"]') &&
      document.querySelector('article[aria-label="${title}"]'));
    document.querySelector('article[aria-label="${title}"]').click();
    // The last test's edits stay as the card's draft: dropped, so the stored text shows.
    const discard = () =>
      [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Discard");
    await until(() => editor() || discard());
    discard()?.click();
    ${boxOf("editor()")}
  `);
}

/** Opens the design's editor; answers its overview's box on the screen. */
async function openOverview() {
  return inPage(`
    document.querySelector('[title="Designs (Ctrl+3)"]').click();
    await until(() => document.querySelector('ul[aria-label="Designs"] li') || overview());
    document.querySelector('ul[aria-label="Designs"] li')?.click();
    ${boxOf("overview()")}
  `);
}

/** Gives the events and waits until the page has seen as many of each kind as it was given. */
async function give(request, counts) {
  const before = await host.run("return { ...window.__seen };");
  await host.run(request);
  await inPage(`
    const before = ${JSON.stringify(before)};
    const counts = ${JSON.stringify(counts)};
    await until(() => Object.entries(counts).every(([type, n]) =>
      (window.__seen[type] ?? 0) >= (before[type] ?? 0) + n));
    // A scroll the wheel began runs on over a few frames: until the view is at rest.
    const scroller = (editor() ?? overview())?.scrollDOM;
    for (let top = -1; scroller && top !== scroller.scrollTop; await frames(2))
      top = scroller.scrollTop;
    return true;`);
}

const keys = (...names) => give({ keys: names }, { keyup: names.length });

const pointer = (events) =>
  give(
    { pointer: events },
    {
      mousedown: events.filter((e) => e.type === "press").length,
      mouseup: events.filter((e) => e.type === "release").length,
      wheel: events.filter((e) => e.type === "scroll").length,
    },
  );

/** The events made by the display's own pointer, which GTK's drag and drop follows. */
const display = (events) => ({ display: true, pointer: events });

const state = () =>
  inPage(`
    const view = editor();
    const { anchor, head } = view.state.selection.main;
    return { anchor, head, length: view.state.doc.length, focused: view.hasFocus,
      text: view.state.doc.length < 100 ? view.state.doc.toString() : null };
  `);

const posAt = (x, y) =>
  inPage(`return editor().posAtCoords({ x: ${x}, y: ${y} }, false);`);

const click = (x, y, extra = {}) =>
  pointer([
    { type: "move", x, y, ...extra },
    { type: "press", x, y, ...extra },
    { type: "release", x, y, ...extra },
  ]);

test("Ctrl+Shift+End from near the top selects to the text's end", async () => {
  const box = await openCard("Words");
  await click(box.left + 40, box.top + 10);
  await keys("ctrl+shift+End", "Delete");
  const after = await state();
  assert.equal(after.length, after.head);
  assert.ok(after.length < 200, `${after.length} characters left`);
});

test("Ctrl+Shift+Home after scrolling selects to the text's start", async () => {
  const box = await openCard("Words");
  await click(box.left + 40, box.top + 10);
  const middle = { x: box.left + 100, y: (box.top + box.bottom) / 2 };
  await pointer(
    Array.from({ length: 20 }, () => ({
      type: "scroll",
      dy: 1,
      ...middle,
    })),
  );
  await click(middle.x, middle.y);
  await keys("ctrl+shift+Home", "Q");
  const after = await state();
  assert.equal(after.head, 1);
});

test("Select All and Delete empty the box", async () => {
  const box = await openCard("Lines");
  await click(box.left + 40, box.top + 40);
  await keys("ctrl+a", "Delete");
  assert.equal((await state()).length, 0);
});

test("Shift+click after scrolling away extends from the caret", async () => {
  const box = await openCard("Lines");
  await click(box.left + 40, box.top + 10);
  const caret = (await state()).head;
  const middle = { x: box.left + 40, y: (box.top + box.bottom) / 2 };
  // Notches of the wheel until the caret's line is two views away.
  const away = () =>
    inPage(
      "const s = editor().scrollDOM; return s.scrollTop > 2 * s.clientHeight;",
    );
  while (!(await away()))
    await pointer(
      Array.from({ length: 10 }, () => ({ type: "scroll", dy: 1, ...middle })),
    );
  await inPage("await frames(3); return true;");
  const target = await posAt(middle.x, middle.y);
  await click(middle.x, middle.y, { shift: true });
  const after = await state();
  assert.deepEqual([after.anchor, after.head], [caret, target]);
});

test("a drag past the view's bottom selects on as the view scrolls", async () => {
  const box = await openCard("Lines");
  const start = { x: box.left + 20, y: box.top + 10 };
  const pressed = await posAt(start.x, start.y);
  const bottom = await posAt(box.left + 20, box.bottom - 4);
  await pointer([
    { type: "move", ...start },
    { type: "press", ...start },
    { type: "move", x: start.x + 10, y: box.top + 60 },
    { type: "move", x: start.x + 10, y: box.bottom + 40 },
  ]);
  // Held below the view, the editor scrolls on until the pointer lets go.
  await inPage(`
    const top = editor().scrollDOM.scrollTop;
    await until(() => editor().scrollDOM.scrollTop > top + 200);
    return true;`);
  await pointer([{ type: "release", x: start.x + 10, y: box.bottom + 40 }]);
  const after = await state();
  assert.equal(after.anchor, pressed);
  assert.ok(after.head > bottom, `${after.head} past ${bottom}`);
});

test("PageDown moves the caret and Shift+PageDown selects a page", async () => {
  const box = await openCard("Lines");
  await click(box.left + 20, box.top + 10);
  const before = await state();
  await keys("Page_Down");
  const paged = await state();
  assert.ok(
    paged.head - before.head > 100,
    `moved ${paged.head - before.head}`,
  );
  await keys("shift+Page_Down");
  const selected = await state();
  assert.equal(selected.anchor, paged.head);
  assert.ok(selected.head - selected.anchor > 100);
  await keys("Delete");
  assert.equal(
    (await state()).length,
    box.length - (selected.head - selected.anchor),
  );
});

test("page keys keep the column, and PageUp within a page of the top goes to the text's start", async () => {
  await openCard("Lines");
  const columnTwo = (line) =>
    inPage(`
      const view = editor();
      const c = view.coordsAtPos(view.state.doc.line(${line}).from + 2);
      return { x: c.left + 1, y: (c.top + c.bottom) / 2 };`);
  // The last test's click lies at nearly the same point as line 0's column 2: a click there so
  // soon after it would be a double click, which selects the word. A click well away comes first.
  const away = await columnTwo(5);
  await click(away.x, away.y);
  const at = await columnTwo(1);
  await click(at.x, at.y);
  await keys("Page_Down", "Page_Down");
  const column = () =>
    inPage(`
      const view = editor();
      const { head } = view.state.selection.main;
      return head - view.state.doc.lineAt(head).from;`);
  assert.equal(await column(), 2);
  await keys("shift+Page_Down", "Delete", "Page_Up", "shift+Page_Up", "X");
  assert.equal(
    await inPage("return editor().state.doc.sliceString(0, 1);"),
    "X",
  );
});

test("page keys in a line of a megabyte go where a plain box's of the same size go", async () => {
  const box = await openCard("Line");
  await inPage(`return (${makeSameBox})(editor());`);
  try {
    const selections = async (inBox) => {
      const selection = (focus) =>
        inPage(`return (${selectionIn})(editor(), ${inBox}, ${focus});`);
      await selection(true);
      const after = [];
      for (const key of PAGE_STEPS) {
        await keys(driverKey(key));
        after.push(await selection(false));
      }
      return after;
    };
    const inEditor = await selections(false);
    const inBox = await selections(true);
    assertPagesAlike(inEditor, inBox, box.length);
  } finally {
    await inPage(`document.getElementById("same-box").remove(); return true;`);
  }
});

test("a triple click in a one-line text of a megabyte selects the line", async () => {
  const box = await openCard("Line");
  const at = { x: box.left + 60, y: box.top + 30 };
  await pointer(
    [1, 2, 3].flatMap((count) => [
      { type: "press", count, ...at },
      { type: "release", ...at },
    ]),
  );
  await keys("Z");
  assert.equal((await state()).text, "Z");
});

// GTK's drag machinery follows the display's own pointer, not events handed to the view: the drag
// and drop goes through the display, each step once the page has seen the last. The press that
// starts the drag lies past the double-click distance from the double click, so it is a click of
// its own however soon it comes.
test("a word dragged and dropped is one step of undo", async () => {
  const box = await openCard("Words");
  const to = { x: box.left + 200, y: box.top + 120 };
  const word = await inPage(`
    const view = editor();
    window.__opened = view.state.doc.toString();
    // The first word, taken from its place and put where it is dropped.
    const drop = view.posAtCoords({ x: ${to.x}, y: ${to.y} }, false);
    window.__moved = window.__opened.slice(5, drop) + "word0" + window.__opened.slice(drop);
    const start = view.coordsAtPos(0), end = view.coordsAtPos(5, -1);
    return { left: start.left, right: end.right, y: (start.top + start.bottom) / 2 };`);
  const width = word.right - word.left;
  const at = { x: word.left + width / 5, y: word.y };
  await give(
    display([
      { type: "move", ...at },
      ...[1, 2].flatMap(() => [
        { type: "press", ...at },
        { type: "release", ...at },
      ]),
    ]),
    { mousedown: 2, mouseup: 2 },
  );
  const selected = await state();
  assert.deepEqual([selected.anchor, selected.head], [0, 5]);
  // Past the drag threshold, yet short of the editor's own for a selection by drag.
  const grip = { x: word.right - width / 5, y: word.y };
  await give(
    display([
      { type: "move", ...grip },
      { type: "press", ...grip },
      { type: "move", x: grip.x + 6, y: grip.y },
    ]),
    { mousedown: 1, dragstart: 1 },
  );
  // The view reads what is dragged on the drag's first place over it; only then does it follow.
  await give(display([{ type: "move", x: to.x - 40, y: to.y - 40 }]), {
    dragenter: 1,
  });
  await host.run(display([{ type: "move", ...to }]));
  await inPage(`
    await until(() => window.__over &&
      Math.abs(window.__over.x - ${to.x}) < 1 && Math.abs(window.__over.y - ${to.y}) < 1);
    return true;`);
  await give(display([{ type: "release", ...to }]), { dragend: 1 });
  assert.equal(
    await inPage("return window.__dropEffect;"),
    "move",
    "the drop was taken",
  );
  const text = () =>
    inPage(`
      await until(() => window.__seen.drop);
      const text = editor().state.doc.toString();
      return { moved: text === window.__moved, opened: text === window.__opened };`);
  assert.deepEqual(await text(), { moved: true, opened: false });
  await keys("ctrl+z");
  assert.deepEqual(await text(), { moved: false, opened: true });
});

/** The middle of the button of that label within the part of the page of that label. */
const buttonIn = (part, label) =>
  inPage(`
    const r = [...document.querySelectorAll('[aria-label="${part}"] button')]
      .find((b) => b.textContent.trim() === ${JSON.stringify(label)}).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);

/** The middle of the card pane's button of that label. */
const paneButton = (label) => buttonIn("Card details", label);

test("an edited text with CRLF line ends is saved with line feeds alone", async () => {
  const box = await openCard("Crlf");
  await click(box.left + 60, box.top + 30);
  await keys("x");
  const save = await paneButton("Save");
  await click(save.x, save.y);
  const stored = await inPage(`
    await until(() => [...document.querySelectorAll('[role="status"]')]
      .some((t) => t.textContent.includes("Card saved")));
    const cards = JSON.parse(await window.__wirevane.invoke("list_cards",
      JSON.stringify({ projectId: ${JSON.stringify(projectId)} })));
    const body = cards.find((c) => c.title === "Crlf").body;
    return { cr: body.includes("\\r"), length: body.length };`);
  assert.deepEqual(stored, { cr: false, length: box.length + 1 });
});

test("a click on the box's padding keeps the focus and the keys", async () => {
  const box = await openCard("Lines");
  await click(box.left + 40, box.top + 40);
  await click(box.left + box.padLeft / 2, box.top + 60);
  await keys("a", "b", "c");
  const after = await state();
  assert.ok(after.focused);
  assert.equal(after.length, box.length + 3);
});

// WebKitGTK leaves the page's selection in the text after a click on a button: the keys typed next
// must still go to the button, not to the text.
for (const label of ["Save", "Feature"])
  test(`keys typed after a click on ${label} leave the text alone`, async () => {
    const box = await openCard("Lines");
    await click(box.left + 40, box.top + 40);
    await keys("a");
    const button = await paneButton(label);
    await click(button.x, button.y);
    await keys("m");
    const after = await state();
    assert.deepEqual(
      { focused: after.focused, length: after.length },
      { focused: false, length: box.length + 1 },
    );
  });

/** The texts that a press outside them must leave alone, and the button pressed there. */
const OUTSIDE = [
  {
    text: "design overview",
    view: "overview()",
    open: openOverview,
    button: ["Design parts", "Components (0)"],
    stored: () => ["get_design_full", { id: designId }, "r.design.overview"],
  },
  {
    text: "card description",
    view: "editor()",
    open: () => openCard("Lines"),
    button: ["Card details", "Bug"],
    stored: () => [
      "list_cards",
      { projectId },
      'r.find((c) => c.title === "Lines").body',
    ],
  },
];

const selection = (name, text) =>
  host.run(
    text === undefined ? { selection: name } : { selection: name, text },
  );

// WebKitGTK's Select All from a button selects in the editable text that last held the page's
// selection, and moves the focus there: the editor took that as the user's selection of the lines
// it draws, and Delete or Ctrl+C then cut or copied those alone.
for (const { text, view, open, button, stored } of OUTSIDE)
  test(`Select All after a click on ${button[1]} leaves the ${text} and its stored copy alone`, async () => {
    const box = await open();
    const whole = await inPage(`return ${view}.state.doc.toString();`);
    const [command, args, pick] = stored();
    const storedText = () =>
      inPage(`
        const r = JSON.parse(await window.__wirevane.invoke(${JSON.stringify(command)},
          ${JSON.stringify(JSON.stringify(args))}));
        return ${pick};`);
    assert.equal(await storedText(), whole);
    await click(box.left + 40, box.top + 40);
    // The window takes the clipboard after the page has seen the keys: read once it has.
    await selection("CLIPBOARD", "before");
    await keys("ctrl+a", "ctrl+c");
    const copied = await eventually(
      async () => {
        const now = await selection("CLIPBOARD");
        return now !== null && now !== "before" && { now };
      },
      { what: "the copy in the clipboard" },
    );
    assert.equal(copied.now, whole, "copied whole from within");
    await selection("CLIPBOARD", "before");
    const at = await buttonIn(...button);
    await click(at.x, at.y);
    await keys("ctrl+a", "ctrl+c", "Delete");
    await click(at.x, at.y);
    const after = await inPage(`
      const view = ${view};
      return { focused: view.hasFocus, length: view.state.doc.length };`);
    assert.deepEqual(after, { focused: false, length: whole.length });
    const left = await selection("CLIPBOARD");
    assert.ok(
      left === "before" || !whole.includes(left),
      `copied a part of the text: ${left.length} characters`,
    );
    assert.equal(await storedText(), whole);
  });

// WebKitGTK's paste event of a middle click carries the clipboard, while a plain box takes the
// display's primary selection.
for (const { text, view, open } of OUTSIDE)
  test(`a middle click in the ${text} pastes the primary selection at the pointer`, async () => {
    const box = await open();
    await selection("PRIMARY", "PRIM");
    await selection("CLIPBOARD", "CLIP");
    const at = { x: box.left + 30, y: box.top + 50 };
    const target = await inPage(`
      return ${view}.posAtCoords({ x: ${at.x}, y: ${at.y} }, false);`);
    const length = await inPage(`return ${view}.state.doc.length;`);
    await pointer([
      { type: "move", ...at, button: 2 },
      { type: "press", ...at, button: 2 },
      { type: "release", ...at, button: 2 },
    ]);
    const pasted = await inPage(`
      const view = ${view};
      await until(() => view.state.doc.length !== ${length});
      return view.state.doc.sliceString(${target} - 4, ${target} + 8);`);
    assert.ok(pasted.includes("PRIM"), `pasted: ${pasted}`);
    assert.ok(!pasted.includes("CLIP"), `pasted: ${pasted}`);
  });

/** Waits until the display's primary selection holds `text`, as another program reads it. */
const primaryHolds = (text, what) =>
  eventually(async () => (await selection("PRIMARY")) === text, { what });

// WebKitGTK gives the primary selection the page's selection, which in the editor covers only the
// lines drawn. The text stays there once the focus leaves it; a selection made next in a plain box,
// or by another program, is theirs: each is read twice, the second time after the window has seen
// the change of owner.
for (const { text, view, open } of OUTSIDE)
  test(`the whole ${text} selected by keys is the primary selection until one is made elsewhere`, async () => {
    const box = await open();
    const whole = await inPage(`return ${view}.state.doc.toString();`);
    // Each time at a point of its own: a second click at the first's point would be a double click.
    const selectWhole = async (y) => {
      await click(box.left + 40, y);
      await keys("ctrl+Home", "ctrl+shift+End");
      await primaryHolds(whole, "the whole text in the primary selection");
    };
    await selectWhole(box.top + 40);
    await keys("ctrl+f");
    assert.equal(
      await selection("PRIMARY"),
      whole,
      "kept once the text is left",
    );
    await keys("q", "z", "shift+Home");
    await primaryHolds(
      "qz",
      "the find box's selection in the primary selection",
    );
    assert.equal(await selection("PRIMARY"), "qz");
    await keys("Escape");
    await selectWhole(box.top + 80);
    await host.run({ selection: "PRIMARY", text: "apart", apart: true });
    assert.equal(await selection("PRIMARY"), "apart");
    assert.equal(await selection("PRIMARY"), "apart");
  });
