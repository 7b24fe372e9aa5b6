import { expect, test } from "vitest";
import { applyChange, changeOf, mergeTexts } from "./textMerge";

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

// Long enough that the runs compared whole meet the change on either side.
const long = "a line of some twenty-five\n".repeat(2_000);

test.each([
  ["a key in the middle", long.slice(0, 30_001) + "x" + long.slice(30_001)],
  ["a key at the start", "x" + long],
  ["a key at the end", long + "x"],
  ["a cut across a run's edge", long.slice(0, 4_090) + long.slice(8_200)],
  ["a line doubled", long.slice(0, 27) + long],
  ["emptied", ""],
  ["unchanged", long],
  ["an emoji replacing one", long.replace("some", "😀") + "😀"],
])("the change of %s rebuilds the text from its base", (_, next) => {
  const change = changeOf(long, next);
  expect(applyChange(long, change)).toBe(next);
  expect(change.inserted.length).toBeLessThanOrEqual(next.length);
  if (next.length === long.length + 1) expect(change.inserted).toHaveLength(1);
});
