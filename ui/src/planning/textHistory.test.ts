import { describe, expect, it } from "vitest";
import {
  applySplice,
  isTyping,
  spliceBetween,
  TextHistory,
  type TextSelection,
} from "./textHistory";

describe("spliceBetween", () => {
  // [what, before, after, selection the edit replaced, expected splice]
  const cases: [
    string,
    string,
    string,
    [number, number],
    [number, string, string],
  ][] = [
    ["a key among equal letters", "aa", "aaa", [1, 1], [1, "", "a"]],
    ["Backspace among equal letters", "xaay", "xay", [2, 2], [1, "a", ""]],
    ["Delete at the start", "aab", "ab", [0, 0], [0, "a", ""]],
    [
      "a paste of lines over a selection",
      "one\ntwo\nthree",
      "one\nA\nB\nthree",
      [4, 7],
      [4, "two", "A\nB"],
    ],
    ["Backspace after an emoji", "a😀b", "ab", [3, 3], [1, "😀", ""]],
    ["right-to-left text", "שלום עולם", "שלום, עולם", [4, 4], [4, "", ","]],
  ];
  it.each(cases)(
    "finds %s",
    (_, before, after, [s, e], [at, removed, inserted]) => {
      const splice = spliceBetween(before, after, s, e);
      expect(splice).toEqual({ at, removed, inserted });
      expect(applySplice(before, splice)).toBe(after);
    },
  );
});

/**
 * A plain box as the history sees it: edits at a selection, each recorded as the editor
 * records the box's input, and the caret moved by hand between them.
 */
function box(initial: string) {
  const history = new TextHistory();
  let text = initial;
  let sel: TextSelection = { start: 0, end: 0 };
  const edit = (
    inserted: string,
    inputType: string,
    replace?: TextSelection,
  ) => {
    const before = replace ?? sel;
    let { start, end } = before;
    if (start === end && inputType === "deleteContentBackward") start -= 1;
    if (start === end && inputType === "deleteContentForward") end += 1;
    const next = text.slice(0, start) + inserted + text.slice(end);
    const splice = spliceBetween(text, next, before.start, before.end);
    const caret = start + inserted.length;
    history.record(
      splice,
      before,
      { start: caret, end: caret },
      isTyping(inputType),
    );
    text = next;
    sel = { start: caret, end: caret };
  };
  return {
    type: (chars: string) => {
      for (const c of chars) edit(c, "insertText");
    },
    key: (inputType: string) => edit("", inputType),
    paste: (t: string) => edit(t, "insertFromPaste"),
    select: (start: number, end = start) => {
      history.close();
      sel = { start, end };
    },
    undo: () => {
      const done = history.undo(text);
      if (done) ({ text, selection: sel } = done);
    },
    redo: () => {
      const done = history.redo(text);
      if (done) ({ text, selection: sel } = done);
    },
    get text() {
      return text;
    },
    get selection() {
      return sel;
    },
  };
}

describe("TextHistory", () => {
  const long = "line\n".repeat(1000);

  it("undoes the user's runs, not past them, and types where the undo left the caret", () => {
    const b = box(long);
    b.select(0);
    b.type("A");
    b.select(b.text.length);
    b.type("B");
    b.undo();
    b.undo();
    b.undo();
    b.type("C");
    expect(b.text).toBe(`C${long}`);
  });

  it("joins typing and deleting at the caret into one step, and a paste is a step of its own", () => {
    const b = box("start");
    b.select(5);
    b.type(" one");
    b.key("deleteContentBackward");
    b.type("e\n");
    b.paste("x\ny\nz");
    b.undo();
    expect(b.text).toBe("start one\n");
    b.undo();
    expect(b.text).toBe("start");
    expect(b.selection).toEqual({ start: 5, end: 5 });
    b.redo();
    b.redo();
    expect(b.text).toBe("start one\nx\ny\nz");
  });

  it("gives back a deleted selection selected, and a new edit drops what was undone", () => {
    const b = box("😀 مرحبا\nhello");
    b.select(3, 14);
    b.key("deleteContentBackward");
    expect(b.text).toBe("😀 ");
    b.undo();
    expect(b.text).toBe("😀 مرحبا\nhello");
    expect(b.selection).toMatchObject({ start: 3, end: 14 });
    b.type("!");
    b.redo();
    expect(b.text).toBe("😀 !");
  });

  it("starts a new step when the caret moved between keys", () => {
    const b = box("ab");
    b.select(1);
    b.type("x");
    b.select(3);
    b.type("y");
    b.undo();
    expect(b.text).toBe("axb");
  });

  it("keeps a megabyte line whole through undo and redo", () => {
    const line = "word ".repeat(200_000);
    const b = box(line);
    b.select(500_000, 500_010);
    b.paste("😀\nשלום");
    b.undo();
    expect(b.text).toBe(line);
    b.redo();
    expect(b.text.length).toBe(line.length - 10 + "😀\nשלום".length);
  });
});
