import { describe, expect, test } from "vitest";
import {
  findIndex,
  firstMatch,
  fold,
  holds,
  markMatches,
  needleOf,
} from "./findMarks";
import { highlightBgl, highlightPseudocode } from "./highlight";
import { graphToBgl } from "../bgl/graphBgl";
import { graphPseudocode } from "../bgl/graphPseudocode";
import { storedShape } from "../bgl/testShapes";
import { escapeHtml } from "../shared/html";
import { markTexts, visibleText } from "../shared/htmlProbe";

const HOSTILE = "<img src=x onerror=alert(1)>";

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

// Marking a 2,000-node text five times over takes seconds alone, and many times that on a
// machine busy with other suites.
const LONG_TEXT_LIMIT_MS = 120_000;

describe(
  "a long text, marked line by line as the text tabs draw it",
  {
    timeout: LONG_TEXT_LIMIT_MS,
  },
  () => {
    // 2,000 nodes, one of them late in the text with a name that looks like markup.
    const graph = storedShape("diamonds", 500);
    graph.nodes[1900].name = `${HOSTILE} Speed`;
    const texts: [string, string, (text: string) => string][] = [
      ["BGL", graphToBgl(graph, "Move"), highlightBgl],
      ["pseudocode", graphPseudocode(graph, "Move"), highlightPseudocode],
    ];

    test.each(texts)(
      "%s: the same marks as the whole text",
      (_, text, colour) => {
        const index = findIndex(text);
        for (const query of [
          "e",
          "print",
          "<IMG",
          "speed",
          "nothing like it",
        ]) {
          const byLine = index.lines.map((line) =>
            markMatches(colour(line), query),
          );
          const whole = markMatches(colour(text), query);
          expect(byLine.join("\n")).toBe(whole);
          // Marks add no text, and markup in a name stays text.
          expect(visibleText(whole)).not.toBeNull();
          expect(visibleText(whole)).toBe(visibleText(colour(text)));
        }
      },
    );

    test.each(texts)(
      "%s: the first match is found by line and column",
      (_, text) => {
        const index = findIndex(text);
        const at = text.toLowerCase().indexOf("<img");
        const line = text.slice(0, at).split("\n").length - 1;
        expect(firstMatch(index, "<IMG")).toEqual({
          line,
          column: at - text.lastIndexOf("\n", at) - 1,
          length: 4,
        });
        expect(index.lines[line]).toContain(HOSTILE);
        expect(firstMatch(index, "nothing like it")).toBeNull();
        expect(firstMatch(index, "")).toBeNull();
        expect(firstMatch(index, text.slice(0, 4))).toEqual({
          line: 0,
          column: 0,
          length: 4,
        });
      },
    );
  },
);

// The BGL tab draws an execution link's "->" as "→"; a data link keeps "->" as written.
describe("links in the BGL tab", () => {
  const text = [
    '[Branch_1] Br "Branch"',
    '  out exec "True" -> SetLocation_1.execute',
    '  out S real "Value" -> SetLocation_1.Z',
    '[SetLocation_1] F "Set Location"',
    '  out exec "then" -> SetLocation_2.execute',
  ].join("\n");
  const index = findIndex(text);

  test.each(["-> SetL", "→ setl", "->", "→"])(
    "%s marks every line that links, on the glyphs shown",
    (query) => {
      // As the tab draws a line: a line that holds the query, then its marks.
      const marked = index.lines.map((line) =>
        holds(needleOf(query), fold(line))
          ? markTexts(markMatches(highlightBgl(line), query)).join("")
          : "",
      );
      const arrow = query.startsWith("-") ? query.slice(2) : query.slice(1);
      expect(marked).toEqual([
        "",
        `→${arrow}`.replace(/setl/i, "SetL"),
        `->${arrow}`.replace(/setl/i, "SetL"),
        "",
        `→${arrow}`.replace(/setl/i, "SetL"),
      ]);
      expect(firstMatch(index, query)).toMatchObject({ line: 1 });
    },
  );

  test("a query that only looks like a pattern finds itself", () => {
    expect(markTexts(markMatches(escapeHtml("a.b a*b (x)"), "a*b"))).toEqual([
      "a*b",
    ]);
    expect(markTexts(markMatches(escapeHtml("a.b a*b (x)"), "(x)"))).toEqual([
      "(x)",
    ]);
  });
});

describe("fold", () => {
  test.each([
    ["Print STRING", "print string"],
    ["ÄÖÜ Straße", "äöü straße"],
    // Lower cases longer than their capital stay as they are: offsets must not move.
    ["İstanbul", "İstanbul"],
    ["ΟΔΟΣ", "οδοσ"],
    ["Evil\u202ETXT", "evil\u202Etxt"],
    ["😀A", "😀a"],
  ])("%s", (text, folded) => {
    expect(fold(text)).toBe(folded);
    expect(fold(text)).toHaveLength(text.length);
  });
});
