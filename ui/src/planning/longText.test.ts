import { describe, expect, it } from "vitest";
import {
  applyChanges,
  backspaceLength,
  isLongText,
  plainLineEnds,
  textDirection,
} from "./longText";

describe("isLongText", () => {
  it.each([
    ["a short text", "short", false],
    ["4,999 line breaks", "\n".repeat(4_999), false],
    ["5,000 line breaks", "\n".repeat(5_000), true],
    ["100,000 characters", "x".repeat(100_000), true],
  ] as const)("%s", (_, text, expected) => {
    expect(isLongText(text)).toBe(expected);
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

describe("plainLineEnds", () => {
  it.each([
    ["CRLF", "a\r\nb\r\n", "a\nb\n"],
    ["lone CR and mixed", "a\rb\r\nc\nd", "a\nb\nc\nd"],
    ["LF kept as it is", "a\nb", "a\nb"],
  ])("%s", (_, text, expected) => {
    expect(plainLineEnds(text)).toBe(expected);
  });
});

describe("applyChanges", () => {
  it.each([
    ["nothing", "abc", [], "abc"],
    ["an insert", "abc", [{ from: 1, to: 1, insert: "XY" }], "aXYbc"],
    ["a delete at the end", "abc", [{ from: 2, to: 3, insert: "" }], "ab"],
    [
      "two changes in the old offsets",
      "abcdef",
      [
        { from: 0, to: 1, insert: "1" },
        { from: 4, to: 6, insert: "" },
      ],
      "1bcd",
    ],
  ])("%s", (_, text, changes, expected) => {
    expect(applyChanges(text, changes)).toBe(expected);
  });
});

describe("backspaceLength", () => {
  it.each([
    ["a letter", "ab", 1],
    ["an empty text", "", 0],
    ["an emoji", "a😀", 2],
    ["an emoji with a skin tone", "😀👍🏽", 4],
    ["a flag", "x🇮🇱", 4],
    ["a family joined by joiners", "a👨‍👩‍👧", 8],
    ["a keycap", "a1️⃣", 3],
    ["a heart with its selector", "a❤️", 2],
    ["an accent after its letter", "e\u0301", 1],
    ["a Hebrew letter with its point", "שָ", 1],
    ["a letter beyond the basic plane", "a𝒜", 2],
    ["a flag of tags", "a🏴󠁧󠁢󠁳󠁣󠁴󠁿", 14],
  ] as const)("%s", (_, before, expected) => {
    expect(backspaceLength(before)).toBe(expected);
  });
});
