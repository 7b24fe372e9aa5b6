// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in the program's own window (WebKitGTK) are the window's keys,
// which the page binds none of for a plain box: a plain box undoes and redoes with them, and a box
// that handles them itself keeps them.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { DRIVER, launchWindow } from "../../bench/window_launch.mjs";

let host = null;

before(async () => {
  host = await launchWindow(
    DRIVER,
    { width: 1024, height: 640 },
    "wirevane-undo-window-",
  );
  await host.run(`
    while (document.readyState !== "complete")
      await new Promise((r) => addEventListener("load", r, { once: true }));
    return true;`);
});

after(async () => {
  await host?.stop();
});

// At each key's press the box notes its value: the one the key before left, the window's undo or
// redo included. The last key only shows what the one before it left.
const WINDOW_KEYS = [
  {
    name: "a plain box undoes with Ctrl+Z and redoes with Ctrl+Shift+Z and Ctrl+Y",
    handles: false,
    keys: [
      "a",
      "b",
      "Left",
      "c",
      "ctrl+z",
      "ctrl+z",
      "ctrl+shift+z",
      "ctrl+y",
      "End",
    ],
    values: ["", "a", "ab", "ab", "acb", "ab", "", "ab", "acb"],
  },
  {
    name: "a box that handles Ctrl+Z itself is left as it is",
    handles: true,
    keys: ["a", "b", "ctrl+z", "ctrl+z", "End"],
    values: ["", "a", "ab", "ab", "ab"],
  },
];

for (const { name, handles, keys, values } of WINDOW_KEYS) {
  test(name, async () => {
    await host.run(`
      const box = document.createElement("textarea");
      document.body.replaceChildren(box);
      box.focus();
      const values = [];
      box.addEventListener("keydown", (e) => {
        if (${handles} && e.ctrlKey && e.key.toLowerCase() === "z") e.preventDefault();
        if (e.key !== "Control" && e.key !== "Shift") values.push(box.value);
      });
      window.__values = values;
      return true;`);
    await host.run({ keys });
    const seen = await host.run(`
      const end = performance.now() + 30_000;
      while (window.__values.length < ${keys.length} && performance.now() < end)
        await new Promise((r) => requestAnimationFrame(r));
      return window.__values;`);
    assert.deepEqual(seen, values);
  });
}
