import { describe, expect, it } from "vitest";
import { textPreview } from "./textPreview";

describe("textPreview", () => {
  const long = "x".repeat(1000);
  const cases: [string, string, number, string][] = [
    ["a short text stays", "one\ntwo", 3, "one\ntwo"],
    ["lines past the count go", "a\nb\nc\nd\ne", 3, "a\nb\nc"],
    ["empty lines count", "\n\nthird\nfourth", 3, "\n\nthird"],
    ["a long line is cut", long, 2, "x".repeat(400)],
    ["a text ending in a line break", "a\n", 3, "a\n"],
  ];
  it.each(cases)("%s", (_, text, lines, expected) => {
    expect(textPreview(text, lines)).toBe(expected);
  });

  it("reads only the start of a 500,000-line text", () => {
    expect(textPreview("a\n".repeat(500_000), 3)).toBe("a\na\na");
  });
});
