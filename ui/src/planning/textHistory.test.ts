import { describe, expect, it } from "vitest";
import {
  applySplice,
  editKind,
  spliceBetween,
  type Engine,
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
function box(initial: string, engine: Engine = "chromium") {
  const history = new TextHistory(engine);
  let text = initial;
  let sel: TextSelection = { start: 0, end: 0 };
  const edit = (inserted: string, inputType: string, keyed = true) => {
    const before = sel;
    let { start, end } = before;
    if (start === end && inputType === "deleteContentBackward")
      start = Math.max(0, start - 1);
    if (start === end && inputType === "deleteContentForward")
      end = Math.min(text.length, end + 1);
    const next = text.slice(0, start) + inserted + text.slice(end);
    const splice = spliceBetween(text, next, before.start, before.end);
    const caret = start + inserted.length;
    history.record(
      splice,
      before,
      { start: caret, end: caret },
      editKind(inputType, keyed),
      next,
    );
    text = next;
    sel = { start: caret, end: caret };
  };
  return {
    type: (chars: string) => {
      for (const c of chars)
        edit(
          c === "\n" ? "\n" : c,
          c === "\n" ? "insertLineBreak" : "insertText",
        );
    },
    key: (inputType: string) => edit("", inputType),
    commit: (t: string) => edit(t, "insertText", false),
    paste: (t: string) => edit(t, "insertFromPaste"),
    cut: () => edit("", "deleteByCut"),
    nodeRemoved: () => history.nodeRemoved(),
    select: (start: number, end = start) => {
      history.close();
      sel = { start, end };
    },
    undo: () => {
      history.close();
      const done = history.undo(text);
      if (done) ({ text, selection: sel } = done);
    },
    redo: () => {
      history.close();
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

type Box = ReturnType<typeof box>;

/**
 * Runs the steps: "t:" types, "ime:" commits, "sel:a-b" selects, "gone" removes a node from the
 * page, the rest are keys.
 */
function run(b: Box, steps: string[]) {
  for (const step of steps) {
    if (step.startsWith("t:")) b.type(step.slice(2));
    else if (step.startsWith("ime:")) b.commit(step.slice(4));
    else if (step.startsWith("paste:")) b.paste(step.slice(6));
    else if (step.startsWith("sel:")) {
      const [from, to] = step.slice(4).split("-").map(Number);
      b.select(from, to ?? from);
    } else if (step === "BS") b.key("deleteContentBackward");
    else if (step === "Del") b.key("deleteContentForward");
    else if (step === "Enter") b.type("\n");
    else if (step === "cut") b.cut();
    else if (step === "gone") b.nodeRemoved();
    else if (step === "undo") b.undo();
    else if (step === "redo") b.redo();
    else throw new Error(`no step ${step}`);
  }
}

/** The texts the undos step through from the end of the steps, to the text they started from. */
function undoSteps(b: Box) {
  const texts = [b.text];
  for (;;) {
    b.undo();
    if (b.text === texts.at(-1)) return texts;
    texts.push(b.text);
  }
}

describe("undo steps as Chromium takes them in a plain box", () => {
  // Found by pressing the keys in a plain box: the text "0123456789 xyz", the caret after "4".
  const START = "0123456789 xyz";
  const cases: [string, string[], string[]][] = [
    [
      "Backspace after typing",
      ["t:abc", "BS"],
      ["01234ab56789 xyz", "01234abc56789 xyz", START],
    ],
    [
      "Backspace after Delete",
      ["Del", "Del", "Del", "BS", "BS"],
      ["01289 xyz", "0123489 xyz", START],
    ],
    [
      "Backspaces after Enter",
      ["Enter", "BS", "BS", "BS"],
      ["01256789 xyz", "01234\n56789 xyz", START],
    ],
    ["typing after Backspace", ["BS", "t:ab"], ["0123ab56789 xyz", START]],
    [
      "Backspace after typing after Backspace",
      ["BS", "t:a", "BS"],
      ["012356789 xyz", "0123a56789 xyz", START],
    ],
    ["Delete after typing", ["t:a", "Del", "Del"], ["01234a789 xyz", START]],
    ["Delete after Backspace", ["BS", "Del"], ["01236789 xyz", START]],
    [
      "Enter among typing",
      ["t:ab", "Enter", "t:cd"],
      ["01234ab\ncd56789 xyz", START],
    ],
    [
      "a commit after typing, typing after it",
      ["t:ab", "ime:ש😀", "t:cd"],
      ["01234abש😀cd56789 xyz", "01234abש😀56789 xyz", START],
    ],
    [
      "two commits",
      ["ime:ש", "ime:😀"],
      ["01234ש😀56789 xyz", "01234ש56789 xyz", START],
    ],
    [
      "Delete after a commit",
      ["ime:ש", "Del"],
      ["01234ש6789 xyz", "01234ש56789 xyz", START],
    ],
    [
      "a paste among typing",
      ["t:ab", "paste:P", "t:cd"],
      ["01234abPcd56789 xyz", "01234abP56789 xyz", "01234ab56789 xyz", START],
    ],
    [
      "typing after a cut",
      ["sel:5-6", "cut", "t:ab"],
      ["01234ab6789 xyz", "012346789 xyz", START],
    ],
    [
      "Backspace of a selection, then Backspace",
      ["sel:4-5", "BS", "BS"],
      ["01256789 xyz", START],
    ],
    [
      "typing over a selection, then Backspace",
      ["sel:5-6", "t:a", "BS"],
      ["012346789 xyz", "01234a6789 xyz", START],
    ],
    [
      "typing after the caret moved",
      ["t:ab", "sel:8", "t:c"],
      ["01234ab5c6789 xyz", "01234ab56789 xyz", START],
    ],
    [
      "typing after an undo",
      ["t:a", "sel:5", "t:b", "undo", "t:c"],
      ["01234ca56789 xyz", "01234a56789 xyz", START],
    ],
    [
      "typing after a redo",
      ["t:a", "undo", "redo", "t:b"],
      ["01234ab56789 xyz", "01234a56789 xyz", START],
    ],
    [
      "typing while a node leaves the page",
      ["t:ab", "gone", "t:cd"],
      ["01234abcd56789 xyz", "01234ab56789 xyz", START],
    ],
    [
      "Deletes while a node leaves the page",
      ["Del", "Del", "gone", "Del"],
      ["0123489 xyz", "01234789 xyz", START],
    ],
    [
      "Backspaces while a node leaves the page",
      ["BS", "gone", "BS"],
      ["01256789 xyz", "012356789 xyz", START],
    ],
  ];
  // The same over lines: "ln0 ab\nln1 ab", the caret at the end of the first line.
  const LINES = "ln0 ab\nln1 ab";
  const lineCases: [string, string[], string[]][] = [
    [
      "typing, then Delete of the line break",
      ["t:w", "Del"],
      ["ln0 abwln1 ab", LINES],
    ],
    [
      "a Delete after Delete of the line break",
      ["t:w", "Del", "Del"],
      ["ln0 abwn1 ab", "ln0 abwln1 ab", LINES],
    ],
    [
      "typing after Delete of the line break",
      ["t:w", "Del", "t:x"],
      ["ln0 abwxln1 ab", "ln0 abwln1 ab", LINES],
    ],
    [
      "Delete after Delete of the line break that began the run",
      ["Del", "Del"],
      ["ln0 abn1 ab", LINES],
    ],
    [
      "Backspace after Backspace of the line break",
      ["sel:9", "BS", "BS", "BS", "BS"],
      ["ln0 a1 ab", "ln0 ab1 ab", LINES],
    ],
  ];
  it.each(lineCases)("%s", (_, steps, texts) => {
    const b = box(LINES);
    b.select(6);
    run(b, steps);
    expect(undoSteps(b)).toEqual(texts);
  });

  // Where a run of deleting ends, found by pressing the keys in a plain box: [what, text, caret,
  // steps, the texts the undos step through].
  const edges: [string, string, number, string[], string[]][] = [
    [
      "Deletes that empty a line",
      "ab\n\ncd\ne",
      0,
      ["Del", "Del", "t:x"],
      ["x\n\ncd\ne", "\n\ncd\ne", "ab\n\ncd\ne"],
    ],
    [
      "Backspaces that empty a line",
      "ab\n\ncd\ne",
      2,
      ["BS", "BS", "t:x"],
      ["x\n\ncd\ne", "\n\ncd\ne", "ab\n\ncd\ne"],
    ],
    [
      "a Delete that empties a joined line",
      "ab\n\ncd\ne",
      6,
      ["Del", "t:x", "Del", "t:x"],
      ["ab\n\ncdxx", "ab\n\ncdx", "ab\n\ncd\ne"],
    ],
    [
      "a Delete that empties a line joined by typing over its line break",
      "ab\n\ncd\ne",
      6,
      ["sel:6-7", "t:x", "Del", "t:x"],
      ["ab\n\ncdxx", "ab\n\ncdx", "ab\n\ncd\ne"],
    ],
    [
      "a Delete that empties a line joined by deleting a selection",
      "ln0 ab\nln1 ab\nln2 ab\nln3 ab",
      13,
      ["sel:13-19", "Del", "Del", "t:endm"],
      [
        "ln0 ab\nln1 abendm\nln3 ab",
        "ln0 ab\nln1 ab\nln3 ab",
        "ln0 ab\nln1 ab\nln2 ab\nln3 ab",
      ],
    ],
    [
      "Backspaces that empty the text before a joined line",
      "ab\n\ncd\ne",
      6,
      ["Del", "BS", "BS", "t:x"],
      ["ab\n\nxe", "ab\n\ne", "ab\n\ncde", "ab\n\ncd\ne"],
    ],
    [
      "Backspaces over a new line break and the text before it",
      "ab\n\ncd\ne",
      1,
      ["Enter", "BS", "BS", "t:x"],
      ["xb\n\ncd\ne", "b\n\ncd\ne", "a\nb\n\ncd\ne", "ab\n\ncd\ne"],
    ],
    [
      "Deletes into a joined line that leave some of it",
      "abcd\nefgh\nijkl",
      4,
      ["Del", "Del", "t:xx"],
      ["abcdxxfgh\nijkl", "abcd\nefgh\nijkl"],
    ],
    [
      "Backspaces at the end of the text",
      "abcd\nefgh\nijkl",
      14,
      ["BS", "BS", "t:x"],
      ["abcd\nefgh\nijx", "abcd\nefgh\nijkl"],
    ],
    [
      "keys typed into an empty last line",
      "ab\ncd",
      5,
      ["Enter", "t:xx"],
      ["ab\ncd\nxx", "ab\ncd\nx", "ab\ncd"],
    ],
    [
      "Backspaces and Deletes after a line break put where lines were joined",
      "ln16 ab\nln17 ab",
      7,
      ["Del", "Enter", "paste:xyz", "BS", "BS", "BS", "Del", "Del"],
      ["ln16 ab\n17 ab", "ln16 ab\nxyzln17 ab", "ln16 ab\nln17 ab"],
    ],
    [
      "Deletes that empty the text after a pasted line",
      "ab\ncd\nef",
      3,
      ["paste:p\nq", "Del", "Del", "t:x"],
      ["ab\np\nqx\nef", "ab\np\nq\nef", "ab\np\nqcd\nef", "ab\ncd\nef"],
    ],
    [
      "Deletes after a paste that ends with a line break",
      "ab\ncd",
      1,
      ["paste:p\n", "t:x", "Del", "t:x"],
      ["ap\nxx\ncd", "ap\nb\ncd", "ab\ncd"],
    ],
  ];
  it.each(edges)("%s", (_, text, caret, steps, texts) => {
    const b = box(text);
    b.select(caret);
    run(b, steps);
    expect(undoSteps(b)).toEqual(texts);
  });

  it.each(cases)("%s", (_, steps, texts) => {
    const b = box(START);
    b.select(5);
    run(b, steps);
    expect(undoSteps(b)).toEqual(texts);
  });

  // [what, steps, text after a redo]: redo survives a move of the caret, not a change.
  const redos: [string, string[], string][] = [
    ["a new key", ["t:ab", "sel:6", "t:c", "undo", "t:z"], "01234azb56789 xyz"],
    [
      "a move of the caret",
      ["t:ab", "sel:6", "t:c", "undo", "sel:7"],
      "01234acb56789 xyz",
    ],
    [
      "a commit",
      ["t:ab", "sel:6", "t:c", "undo", "ime:q"],
      "01234aqb56789 xyz",
    ],
    [
      "a Backspace at the start",
      ["t:ab", "undo", "sel:0", "BS"],
      "01234ab56789 xyz",
    ],
  ];
  it.each(redos)("redo after %s", (_, steps, text) => {
    const b = box(START);
    b.select(5);
    run(b, steps);
    b.redo();
    expect(b.text).toBe(text);
  });

  // WebKit's editing joins Backspace to any run of typing at the caret, and a deleted line break
  // does not end the run.
  const webkit: [string, string[], string[]][] = [
    ["Backspace after typing", ["t:abc", "BS"], ["01234ab56789 xyz", START]],
    ["Backspace after Delete", ["Del", "BS"], ["01236789 xyz", START]],
    [
      "Backspace through a line break after typing",
      ["Enter", "t:a", "BS", "BS", "BS"],
      ["012356789 xyz", START],
    ],
    [
      "typing while a node leaves the page",
      ["t:ab", "gone", "t:cd"],
      ["01234abcd56789 xyz", START],
    ],
  ];
  it.each(webkit)("in WebKit: %s", (_, steps, texts) => {
    const b = box(START, "webkit");
    b.select(5);
    run(b, steps);
    expect(undoSteps(b)).toEqual(texts);
  });

  // [what, steps from the caret at the end of "ln0 ab\nln1 ab", caret after the undo]
  const ends: [string, string[], number][] = [
    ["Backspace of a line break ending the text", ["Enter", "BS"], 13],
    ["Backspaces from a line break ending the text", ["Enter", "BS", "BS"], 12],
    [
      "Backspace of a line break inside the text",
      ["Enter", "t:x", "sel:14", "BS"],
      14,
    ],
  ];
  it.each(ends)("puts the caret back after undoing %s", (_, steps, caret) => {
    const b = box("ln0 ab\nln1 ab");
    b.select(13);
    run(b, steps);
    b.undo();
    expect(b.selection).toMatchObject({ start: caret, end: caret });
  });

  // [what, text, steps, text and selection after an undo]. Chromium's box holds each line's text
  // apart from its line breaks, and a joined line's text apart from the text before it; a line
  // break put between two of these, then a key typed, makes the step start where the caret then
  // stood: at that text's start as it stood before the step, or at the line break after it.
  const lineBreaks: [string, string, string[], string, [number, number]][] = [
    [
      "a line break at the start of a line's text",
      "ab\ncd",
      ["sel:1", "Enter", "Enter", "t:x"],
      "ab\ncd",
      [0, 0],
    ],
    [
      "a line break that splits a line's text",
      "ab\ncd",
      ["sel:1", "Enter", "t:x"],
      "ab\ncd",
      [1, 1],
    ],
    [
      "a line break at the end of a line's text",
      "ab\ncd\nef",
      ["sel:1", "Del", "Enter", "t:x"],
      "ab\ncd\nef",
      [2, 2],
    ],
    [
      "a line break over a selection across lines",
      "ab\ncd\nef",
      ["sel:1-3", "Enter", "t:x"],
      "ab\ncd\nef",
      [3, 3],
    ],
    [
      "a line break where lines were joined by the step before",
      "ab\ncd\nef",
      ["sel:1", "Del", "Del", "Enter", "t:x"],
      "acd\nef",
      [1, 1],
    ],
    [
      "a line break where lines were joined before the caret moved",
      "abcd\nefgh",
      ["sel:2", "Del", "Del", "Del", "sel:3", "BS", "Enter", "t:x"],
      "abefgh",
      [2, 2],
    ],
    [
      "a line break after a key typed over a line break after an empty line",
      "ab\n\ncd\ne",
      ["sel:3-4", "t:x", "Enter", "t:x"],
      "ab\n\ncd\ne",
      [3, 4],
    ],
    [
      "typing over lines, a line break and typing",
      "abcdef ghijk\nlmnop qrstu\nvwxyz",
      ["sel:3-16", "t:a b", "Del", "Enter", "t:word", "Del", "Del", "t:abc"],
      "abcdef ghijk\nlmnop qrstu\nvwxyz",
      [13, 13],
    ],
    [
      "a line break and Delete before the key",
      "abcd\nefgh\nijkl",
      ["sel:4", "Del", "Enter", "Del", "t:x"],
      "abcd\nefgh\nijkl",
      [4, 4],
    ],
    [
      "a line break ending the text",
      "ab\ncd\nef",
      ["sel:8", "BS", "Enter", "t:x"],
      "ab\ncd\nef",
      [8, 8],
    ],
    [
      "a line break ending the text after Backspace emptied the last line",
      "ab\n\ncd\ne",
      ["sel:8", "BS", "Enter", "t:x"],
      "ab\n\ncd\ne",
      [7, 7],
    ],
    [
      "Backspaces of a line break ending the text and the text before it, then a line break",
      "ab\n\ncd\ne",
      ["sel:7", "Del", "BS", "BS", "Enter"],
      "ab\n\ncd\n",
      [6, 6],
    ],
    [
      "Backspace of a line break ending the text, then typing",
      "ab\ncd\nef",
      ["sel:8", "Enter", "BS", "t:x"],
      "ab\ncd\nef\n",
      [8, 8],
    ],
  ];
  it.each(lineBreaks)(
    "puts the caret back after undoing %s",
    (_, text, steps, undone, [start, end]) => {
      const b = box(text);
      run(b, steps);
      b.undo();
      expect(b.text).toBe(undone);
      expect(b.selection).toMatchObject({ start, end });
    },
  );

  it("gives back the selection an undone step replaced, and the caret after a redone one", () => {
    const b = box(START);
    b.select(3, 5);
    b.select(3, 5);
    run(b, ["BS"]);
    b.undo();
    expect(b.selection).toMatchObject({ start: 3, end: 5 });
    b.redo();
    expect(b.selection).toEqual({ start: 3, end: 3 });
  });
});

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
