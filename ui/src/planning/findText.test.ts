import { expect, test } from "vitest";
import { splitMatches } from "./findText";

const marked = (text: string, query: string) =>
  splitMatches(text, query)
    .map((p) => (p.match ? `[${p.text}]` : p.text))
    .join("");

test.each([
  ["Jump and jump", "JUMP", "[Jump] and [jump]"],
  ["no match here", "zzz", "no match here"],
  ["anything", "", "anything"],
  ["", "a", ""],
  ["a.b.c", ".", "a[.]b[.]c"],
  ["(x+y)*2", "+y)*", "(x[+y)*]2"],
  ["aaaa", "aa", "[aa][aa]"],
  ["<b>&amp;</b>", "<b>", "[<b>]&amp;</b>"],
  ["İstanbul ist", "ist", "İstanbul [ist]"],
])("%j find %j", (text, query, want) => {
  expect(marked(text, query)).toBe(want);
});
