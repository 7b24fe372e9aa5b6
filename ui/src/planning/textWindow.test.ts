import { describe, expect, it } from "vitest";
import {
  nearEdge,
  needsWindow,
  NO_WINDOW,
  textDirection,
  textBlocks,
  windowAround,
  windowAt,
} from "./textWindow";

const joined = (text: string, perRow = 80) =>
  textBlocks(text, perRow)
    .map((b) => text.slice(b.start, b.end))
    .join("");

describe("textBlocks", () => {
  const cases: [string, string][] = [
    ["empty", ""],
    ["one line", "hello"],
    ["500 short lines", "a\n".repeat(500)],
    ["a line longer than a block", "word ".repeat(3000)],
    ["empty lines", "\n\n\n"],
    ["no final line break", "x\n".repeat(150) + "end"],
  ];
  it.each(cases)("cuts %s into blocks that join back to it", (_, text) => {
    expect(joined(text)).toBe(text);
  });

  it("never ends a piece inside a surrogate pair", () => {
    const text = "😀".repeat(5000);
    for (const block of textBlocks(text, 80))
      expect(text.codePointAt(block.start)).toBe(0x1f600);
  });

  it("counts wrapped rows", () => {
    const [block] = textBlocks(`${"x".repeat(200)}\nshort\n`, 80);
    expect(block.rows).toBe(3 + 1);
  });
});

describe("text windows", () => {
  const text = "line\n".repeat(10_000);
  const blocks = textBlocks(text, 80);

  it("holds the rows in view and a screen on each side", () => {
    const win = windowAt(blocks, 5_000, 30);
    expect(win.start).toBeLessThanOrEqual(4_970 * 5);
    expect(win.end).toBeGreaterThanOrEqual(5_060 * 5);
    expect(win.rowsBefore * 5).toBe(win.start);
    expect(win.rowsBefore + (win.end - win.start) / 5 + win.rowsAfter).toBe(
      10_000,
    );
  });

  it("keeps to the text at both ends", () => {
    expect(windowAt(blocks, 0, 30).start).toBe(0);
    expect(windowAt(blocks, 50_000, 30).end).toBe(text.length);
    expect(windowAt([], 0, 30)).toEqual(NO_WINDOW);
  });

  // Blocks of 100 one-row lines: a caret's row is its line.
  it.each([
    ["a block's first line", 7_000],
    ["a block's middle", 7_050],
    ["a block's last line", 7_099],
  ])("keeps two screens of rows on each side of a caret in %s", (_, line) => {
    const at = line * 5 + 2;
    const win = windowAround(blocks, at, 30);
    expect(line - win.rowsBefore).toBeGreaterThanOrEqual(2 * 30);
    const rows = blocks.reduce((sum, block) => sum + block.rows, 0);
    expect(rows - win.rowsAfter - line).toBeGreaterThan(2 * 30);
  });
});

describe("needsWindow", () => {
  it.each([
    ["a short text", "short", false],
    ["5,000 lines", "\n".repeat(5_000), true],
    ["100,000 characters", "x".repeat(100_000), true],
  ] as const)("%s", (_, text, expected) => {
    expect(needsWindow(text)).toBe(expected);
  });
});

describe("nearEdge", () => {
  // A window of 40 lines of 10 characters, 80 characters to a row, 10 rows to a screen.
  const slice = "123456789\n".repeat(40);
  const both = { start: true, end: true };
  const cases: [string, number, { start: boolean; end: boolean }, boolean][] = [
    ["the middle", 200, both, false],
    ["the window's first line", 5, both, true],
    ["the window's last line", 395, both, true],
    ["nine rows from the start", 90, both, true],
    ["ten rows from the start", 100, both, false],
    [
      "the first line when it starts the text",
      5,
      { start: false, end: true },
      false,
    ],
    [
      "the last line when it ends the text",
      395,
      { start: true, end: false },
      false,
    ],
  ];
  it.each(cases)("%s", (_, offset, edges, expected) => {
    expect(nearEdge(slice, offset, edges, 80, 10)).toBe(expected);
  });

  it("counts the rows of a wrapped line", () => {
    const line = "x".repeat(800);
    expect(nearEdge(line, 400, { start: true, end: true }, 80, 6)).toBe(true);
    expect(nearEdge(line, 400, { start: true, end: true }, 40, 6)).toBe(false);
  });
});

describe("textDirection", () => {
  it.each([
    ["Latin first", "12 word שלום", "ltr"],
    ["Hebrew first", "12, שלום word", "rtl"],
    ["Arabic first", "\n مرحبا", "rtl"],
    ["an emoji before Latin", "😀 go", "ltr"],
    ["no letter", "12 😀 !", null],
  ] as const)("%s", (_, text, expected) => {
    expect(textDirection(text)).toBe(expected);
  });
});
