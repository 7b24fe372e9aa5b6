import { expect, test } from "vitest";
import { MeetingFinder } from "./meetingNode";

/** A graph from "A>B" wires; the answer for the sides that start at `a` and at `b`. */
function meeting(wires: string[], a: string[], b: string[]) {
  const next = new Map<string, string[]>();
  for (const w of wires) {
    const [from, to] = w.split(">");
    for (const id of [from, to]) if (!next.has(id)) next.set(id, []);
    next.get(from)!.push(to);
  }
  return new MeetingFinder(next.keys(), (id) => next.get(id) ?? []).meeting(
    a,
    b,
  );
}

test.each([
  ["sides meet at once", ["T>M", "F>M"], ["T"], ["F"], "M"],
  ["b's side is longer", ["T>M", "F>X", "X>Y", "Y>M"], ["T"], ["F"], "M"],
  ["a's side is longer", ["T>X", "X>Y", "Y>M", "F>M"], ["T"], ["F"], "M"],
  // b reaches X before Y; only Y is in a's reach.
  [
    "first in b's breadth-first order",
    ["F>X", "F>Y", "T>Y", "X>Z", "T>Z"],
    ["T"],
    ["F"],
    "Y",
  ],
  ["a side that starts on b's node", ["F>M"], ["F"], ["F"], "F"],
  ["inside a cycle", ["T>L1", "L1>L2", "L2>L1", "F>L2"], ["T"], ["F"], "L2"],
  [
    "past a cycle",
    ["T>C1", "C1>C2", "C2>C1", "C2>M", "F>M"],
    ["T"],
    ["F"],
    "M",
  ],
  [
    // a goes back through the branch to F, so b's very first node is already in reach.
    "a side that loops back to the branch",
    ["B>T", "B>F", "T>B", "F>M", "M>B"],
    ["T"],
    ["F"],
    "F",
  ],
  ["sides that never meet", ["T>X", "F>Y", "Y>Z"], ["T"], ["F"], undefined],
  // a's walk ends at once; b's must still find the dead end it leads to.
  [
    "a dead end that b reaches",
    ["T>R", "F>S", "S>U", "U>R"],
    ["T"],
    ["F"],
    "R",
  ],
  [
    "a dead end that b does not reach",
    ["T>R", "F>S", "S>U", "U>V"],
    ["T"],
    ["F"],
    undefined,
  ],
  ["unknown nodes", ["T>M"], ["Gone"], ["Gone", "M"], undefined],
])("%s", (_, wires, a, b, expected) => {
  expect(meeting(wires, a, b)).toBe(expected);
});
