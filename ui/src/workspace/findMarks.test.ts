import { describe, expect, test } from "vitest";
import { markMatches } from "./findMarks";
import { escapeHtml } from "../shared/html";
import { markTexts, visibleText } from "../shared/htmlProbe";

const marks = (html: string) => ({
  text: visibleText(html),
  marked: markTexts(html),
});

describe("markMatches", () => {
  test.each([
    ["no query", "Hello", null, []],
    ["empty query", "Hello", "", []],
    ["any case", "Speed speed SPEED", "speed", ["Speed", "speed", "SPEED"]],
    ["no overlap", "aaaa", "aa", ["aa", "aa"]],
    ["escaped text", "a < b && c", "< b &", ["< b &"]],
    ["entity-looking text", "a &amp; b", "&amp;", ["&amp;"]],
    ["not inside tags", "class span", "span", ["span"]],
    ["no match", "abc", "x", []],
  ])("%s", (_, text, query, expected) => {
    const html = `<span class="text-fg">${escapeHtml(text)}</span>`;
    const out = marks(markMatches(html, query));
    expect(out.text).toBe(text);
    expect(out.marked).toEqual(expected);
  });

  test("a match across two spans is marked in both", () => {
    const html = '<span class="a">Get</span><span class="b">Speed</span>';
    const out = marks(markMatches(html, "tsp"));
    expect(out.text).toBe("GetSpeed");
    expect(out.marked).toEqual(["t", "Sp"]);
  });

  test("letters whose lower case is longer keep the offsets", () => {
    const out = marks(markMatches(escapeHtml("İx Speed"), "speed"));
    expect(out.marked).toEqual(["Speed"]);
  });
});
