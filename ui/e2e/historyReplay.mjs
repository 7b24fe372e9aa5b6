// The windowed editor's undo history, given the keys a plain box was given: the tests that hold
// the history to a browser's plain box load it here and replay each key's edit as the editor
// records it.
import { createServer } from "vite";

/** The history's module, loaded from the page's source; `close` stops the loader. */
export async function loadHistory() {
  const vite = await createServer({
    configFile: false,
    root: new URL("..", import.meta.url).pathname,
    logLevel: "silent",
    appType: "custom",
    server: { middlewareMode: true, hmr: false },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  const history = await vite.ssrLoadModule("/src/planning/textHistory.ts");
  return { history, close: () => vite.close() };
}

/**
 * Replays a sequence: `keys[i]` left the plain box at `states[i]` ([value, start, end]). `names`
 * tells the keys apart: `input` maps an editing key to its input type; `undo` and `redo` name the
 * history's keys; any other key moves the selection, and ends the run of typing only when it did
 * move it, as in the editor. Answers, for each key, the history's text and, after an undo or redo
 * that did something, its selection.
 */
export function replay(
  { TextHistory, spliceBetween, editKind },
  engine,
  { text: initial, caret, keys },
  states,
  names,
) {
  const steps = new TextHistory(engine);
  let text = initial;
  let plain = initial;
  let selection = { start: caret, end: caret };
  return keys.map((key, i) => {
    const [value, start, end] = states[i];
    const after = { start, end };
    let done = null;
    if (names.input[key]) {
      // A selection typed over with the same text is a step too.
      if (value !== plain || selection.start !== selection.end)
        steps.record(
          spliceBetween(plain, value, selection.start, selection.end),
          selection,
          after,
          editKind(names.input[key], true),
          value,
        );
      text = value;
    } else if (key === names.undo) done = steps.undo(text);
    else if (key === names.redo) done = steps.redo(text);
    else if (start !== selection.start || end !== selection.end) steps.close();
    if (done) text = done.text;
    plain = value;
    selection = after;
    return { key, text, selection: done?.selection ?? null };
  });
}
