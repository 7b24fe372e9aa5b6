import { expect, test } from "vitest";
import { mergeTexts } from "./textMerge";

const base = "one\ntwo\nthree\nfour\n";

test.each([
  [
    "changes far apart join",
    "ONE\ntwo\nthree\nfour\n",
    "one\ntwo\nthree\nFOUR\n",
    "ONE\ntwo\nthree\nFOUR\n",
  ],
  [
    "the other order joins alike",
    "one\ntwo\nthree\nFOUR\n",
    "ONE\ntwo\nthree\nfour\n",
    "ONE\ntwo\nthree\nFOUR\n",
  ],
  [
    "only theirs changed",
    base,
    "one\n2\nthree\nfour\n",
    "one\n2\nthree\nfour\n",
  ],
  ["both made the same change", "x" + base, "x" + base, "x" + base],
  [
    "changes to one line clash",
    "one\nTWO\nthree\nfour\n",
    "one\ntwo!\nthree\nfour\n",
    null,
  ],
  [
    "insertions at one place clash",
    "one\nA\ntwo\nthree\nfour\n",
    "one\nB\ntwo\nthree\nfour\n",
    null,
  ],
  [
    "emoji and right-to-left lines join",
    "😀one\ntwo\nthree\nfour\n",
    "one\ntwo\nthree\nfour\nשלום\n",
    "😀one\ntwo\nthree\nfour\nשלום\n",
  ],
])("%s", (_, mine, theirs, merged) => {
  expect(mergeTexts(base, mine, theirs)).toBe(merged);
});
