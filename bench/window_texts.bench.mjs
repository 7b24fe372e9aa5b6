// Saving a card of 500,000 lines (13 MB) in the program's own window (WebKitGTK, through the
// window host under a virtual display), at 1440×900: the pane open, a key typed, Save clicked.
// Prints, each beside its limit, over a few saves in a row:
// - the time from the click on the card to the frame painted with its pane (limit 1 s);
// - the time from a key pressed in the description (through GTK, as the keyboard gives it) to the
//   frame painted after the box took it (limit 50 ms), keys typed after the saves;
// - the time from the click to the "Card saved" toast (limit 2 s);
// - the longest page task meanwhile (limit 200 ms);
// - for a card of one line of 1 MB, the time from a key to the painted frame, also of ArrowDown
//   with the caret scrolled out of view (limit 100 ms).
// WebKit has no long-task observer: the longest task is the longest gap between the page's ticks,
// a MessageChannel message answered by the next and a requestAnimationFrame asked again each
// frame, both run only between tasks.
// Nothing here asserts a time.
//
// Run from the page folder after building the program and the driver:
//   cd ui && WIREVANE_BIN=$PWD/../build/wirevane node ../bench/window_texts.bench.mjs
// WINDOW_DRIVER names another driver build; COMPARE_DRIVER a second one, whose saves alternate
// with the first's round by round so that both meet the same load of a shared machine.
import { loadavg } from "node:os";
import { postToPlugin } from "../ui/e2e/sidebarClient.mjs";
import { DRIVER, installProbe, launchWindow } from "./window_launch.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const SIZE = { width: 1440, height: 900 };
const LIMITS = { open: 1000, key: 50, toast: 2000, task: 200, lineKey: 100 };
const LINES = 500_000;

// The page's side of the benchmark, installed as window.__bench.
function probe({ frame, painted, until }) {
  const project = async (name) => {
    const button = () =>
      [...document.querySelectorAll("button")].find(
        (b) => b.textContent.trim() === name,
      );
    await until(button);
    button().click();
    await until(() => document.querySelector('[title="Cards (Ctrl+2)"]'));
  };

  // The card's editor, through the library's own link from its content node.
  const editor = () =>
    document.querySelector('.cm-content[aria-label="Card description"]')?.cmTile
      ?.root?.view;

  // Opens the card; answers the time from the click to the frame painted with its editor.
  const openCard = async (title) => {
    document.querySelector('[title="Cards (Ctrl+2)"]').click();
    const article = () =>
      document.querySelector(`article[aria-label="${title}"]`);
    await until(article);
    const start = performance.now();
    article().click();
    await until(editor);
    await painted();
    return performance.now() - start;
  };

  const closeCard = async () => {
    document.querySelector('[aria-label="Close details"]').click();
    await until(() => !editor());
  };

  const toasts = () => [...document.querySelectorAll('[role="status"]')];

  // The toast that answers the save: resolves at "Card saved", fails on any other.
  const answered = () =>
    new Promise((resolve, reject) => {
      const seen = () => {
        for (const el of toasts()) {
          const text = el.textContent;
          if (text.includes("Card saved")) return resolve(performance.now());
          if (/fail|longer exists|changed/i.test(text)) return reject(text);
        }
        return undefined;
      };
      const watcher = new MutationObserver(seen);
      watcher.observe(document.body, {
        subtree: true,
        childList: true,
        characterData: true,
      });
    });

  // One key typed at the description's start, then Save, to the frame painted after the toast.
  const save = async () => {
    // The last save's toast gone first: the next one is this save's.
    await until(() => !toasts().some((t) => t.textContent.includes("saved")));
    editor().focus();
    editor().dispatch({
      changes: { from: 0, insert: "x" },
      userEvent: "input.type",
    });
    // As the press of a click on Save would, the box loses the focus first and sends its text.
    editor().contentDOM.blur();
    await painted();
    const saveButton = () =>
      [...document.querySelectorAll('[aria-label="Card details"] button')].find(
        (b) => b.textContent.trim() === "Save" && !b.disabled,
      );
    await until(saveButton);
    const button = saveButton();

    let ticking = true;
    let last = performance.now();
    let longest = 0;
    const tick = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    };
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      tick();
      if (ticking) channel.port2.postMessage(0);
    };
    const onFrame = () => {
      tick();
      if (ticking) requestAnimationFrame(onFrame);
    };

    const toast = answered();
    const start = performance.now();
    last = start;
    channel.port2.postMessage(0);
    requestAnimationFrame(onFrame);
    button.click();
    try {
      const shown = await toast;
      await painted();
      return { toast: shown - start, longest };
    } finally {
      ticking = false;
      channel.port1.close();
    }
  };

  // window.__keyTime answers the time from the next key event to the frame painted after `taken`
  // on `target`, which shows the box took the key.
  const timeNextKey = (target, taken) => {
    window.__keyTime = new Promise((resolve) => {
      let start = 0;
      const down = () => (start = performance.now());
      window.addEventListener("keydown", down, { capture: true, once: true });
      target.addEventListener(
        taken,
        async () => {
          await painted();
          resolve(performance.now() - start);
        },
        { once: true },
      );
    });
    return true;
  };

  // Readies a key at the description's start. The editor takes a typed letter in its own handler
  // of "beforeinput", which cancels the browser's edit and so its "input" event.
  const armKey = () => {
    const view = editor();
    view.focus();
    view.dispatch({ selection: { anchor: 0 } });
    return timeNextKey(view.contentDOM, "beforeinput");
  };

  // Readies ArrowDown with the caret scrolled out of view.
  const armRowKey = async () => {
    const view = editor();
    view.focus();
    view.scrollDOM.scrollTop += view.scrollDOM.clientHeight * 20;
    await frame();
    await frame();
    return timeNextKey(window, "keydown");
  };

  return { project, openCard, closeCard, save, armKey, armRowKey };
}

// Line i of the card: 29 characters with its line break, 13 MB in all.
const LINE = " the long card's line";
const CARD_LENGTH = (7 + LINE.length + 1) * LINES - 1;

// The cards' texts are made in the page: 13 MB through the driver's input would be read there as
// a script.
const createCards = (host, projectId) =>
  host.run(`
    const cards = {
      Long: Array.from({ length: ${LINES} }, (_, i) =>
        String(i).padStart(7, "0") + ${JSON.stringify(LINE)}).join("\\n"),
      Line: "word ".repeat(200_000),
    };
    for (const [title, body] of Object.entries(cards)) {
      const input = { project_id: ${JSON.stringify(projectId)}, kind: "note", title, body };
      await window.__wirevane.invoke("create_card", JSON.stringify({ input }));
    }
    return true;`);

async function seed(host) {
  const answer = await postToPlugin(host.program, "/blueprint", {
    project: "Bench",
    blueprint: "BP_Bench",
    functions: [{ name: "Idle" }],
  });
  if (answer.status !== 200)
    throw new Error(`post failed: ${answer.status} ${answer.body}`);
  const projects = JSON.parse(
    await host.run(`return window.__wirevane.invoke("list_projects", "{}");`),
  );
  const project = projects.find((p) => p.name === "Bench");
  await createCards(host, project.id);
  await installProbe(host, probe);
  await host.run("return window.__bench.project('Bench');");
  return project.id;
}

// The stored description's length, read in the page after the saves.
const storedLength = (host, projectId) =>
  host.run(`
    const cards = JSON.parse(await window.__wirevane.invoke("list_cards",
      JSON.stringify({ projectId: ${JSON.stringify(projectId)} })));
    return cards.find((c) => c.title === "Long").body.length;`);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const row = (label, figure, limit) =>
  console.log(
    `  ${label.padEnd(46)} ${figure.toFixed(0).padStart(6)} ms   limit ${String(limit).padStart(5)} ms   limit ÷ ours ${(limit / figure).toFixed(2)}`,
  );

const load = () =>
  loadavg()
    .map((l) => l.toFixed(1))
    .join(", ");
console.log(`load average at start: ${load()}`);
const builds = [
  { name: "this build", driver: DRIVER },
  ...(process.env.COMPARE_DRIVER
    ? [{ name: "compared build", driver: process.env.COMPARE_DRIVER }]
    : []),
];
try {
  for (const build of builds) {
    build.host = await launchWindow(
      build.driver,
      SIZE,
      "wirevane-window-texts-",
    );
    build.projectId = await seed(build.host);
    build.saves = [];
    build.lineKeys = [];
    build.rowKeys = [];
    build.opens = [];
  }
  // Keys in the line of 1 MB first; then the long card opened again for each round, and saved.
  for (const build of builds) {
    await build.host.run("return window.__bench.openCard('Line');");
    for (let r = 0; r < ROUNDS; r++) {
      await build.host.run("return window.__bench.armKey();");
      await build.host.run({ keys: ["x"] });
      build.lineKeys.push(await build.host.run("return window.__keyTime;"));
      await build.host.run("return window.__bench.armRowKey();");
      await build.host.run({ keys: ["Down"] });
      build.rowKeys.push(await build.host.run("return window.__keyTime;"));
    }
    await build.host.run("return window.__bench.closeCard();");
  }
  for (let r = 0; r < ROUNDS; r++)
    for (const build of builds) {
      build.opens.push(
        await build.host.run("return window.__bench.openCard('Long');"),
      );
      if (r < ROUNDS - 1)
        await build.host.run("return window.__bench.closeCard();");
    }
  for (let r = 0; r < ROUNDS; r++)
    for (const build of builds)
      build.saves.push(await build.host.run("return window.__bench.save();"));
  for (const build of builds)
    build.stored = await storedLength(build.host, build.projectId);
  for (const build of builds) build.keys = [];
  for (let r = 0; r < ROUNDS; r++)
    for (const build of builds) {
      await build.host.run("return window.__bench.armKey();");
      await build.host.run({ keys: ["x"] });
      build.keys.push(await build.host.run("return window.__keyTime;"));
    }
} finally {
  for (const build of builds) await build.host?.stop();
}
for (const {
  name,
  driver,
  saves,
  stored,
  keys,
  opens,
  lineKeys,
  rowKeys,
} of builds) {
  const wrong =
    stored === CARD_LENGTH + ROUNDS
      ? ""
      : ` (stored text of ${stored} characters, not ${CARD_LENGTH + ROUNDS})`;
  console.log(
    `WebKitGTK (the program's window), ${name} (${driver}), ${ROUNDS} saves of a ${LINES.toLocaleString("en")}-line card${wrong}:`,
  );
  row("click to painted pane (median)", median(opens), LIMITS.open);
  row("click to painted pane (worst)", Math.max(...opens), LIMITS.open);
  row("key to painted frame (median)", median(keys), LIMITS.key);
  row("key to painted frame (worst)", Math.max(...keys), LIMITS.key);
  const toasts = saves.map((s) => s.toast);
  const tasks = saves.map((s) => s.longest);
  row("Save click to 'Card saved' (median)", median(toasts), LIMITS.toast);
  row("Save click to 'Card saved' (worst)", Math.max(...toasts), LIMITS.toast);
  row("longest page task during a save (median)", median(tasks), LIMITS.task);
  row(
    "longest page task during a save (worst)",
    Math.max(...tasks),
    LIMITS.task,
  );
  row("key in a line of 1 MB (median)", median(lineKeys), LIMITS.lineKey);
  row(
    "ArrowDown in a line of 1 MB scrolled away (median)",
    median(rowKeys),
    LIMITS.lineKey,
  );
}
console.log(`load average at end: ${load()}`);
