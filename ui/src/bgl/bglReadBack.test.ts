import { describe, expect, test } from "vitest";
import { readAiBgl, toApplyGraph } from "../ai/aiBgl";
import { visibleText } from "../shared/htmlProbe";
import { highlightBgl } from "../workspace/highlight";
import { graphToBgl } from "./graphBgl";
import { readImportBgl } from "./importBgl";
import { step, stored, storedGraph, wire } from "./testGraph";

// A function as the BGL tab writes it: an execution chain and a data wire.
const shownGraph = storedGraph(
  [
    stored("Entry", "FEntry", "Heal", [
      ["out", "exec", "then"],
      ["out", "int", "Amount"],
    ]),
    step("Print"),
    stored("Add", "Op", "Add", [
      ["in", "exec", "execute"],
      ["in", "int", "A"],
    ]),
  ],
  [
    wire("Entry:then", "Print:execute"),
    wire("Print:then", "Add:execute"),
    wire("Entry:Amount", "Add:A"),
  ],
);
const copied = graphToBgl(shownGraph, "Heal");
// What selecting the tab's text gives: its arrows are drawn "→".
const selected = visibleText(highlightBgl(copied))!;

const readers = [
  {
    reader: "import",
    read: (text: string) => {
      const { graph, unread } = readImportBgl(text);
      return { edges: graph.edges, unread };
    },
  },
  {
    reader: "AI",
    read: (text: string) => {
      const { graph, unread } = readAiBgl(text);
      return { edges: toApplyGraph(graph).edges, unread };
    },
  },
];

describe.each(readers)("the $reader reader", ({ read }) => {
  test("reads the BGL tab's text as shown with every wire of the copied text", () => {
    expect(selected).toContain("→");
    const fromCopy = read(copied);
    expect(fromCopy.edges).toHaveLength(3);
    expect(fromCopy.unread).toEqual([]);
    expect(read(selected)).toEqual(fromCopy);
  });

  test.each([
    {
      name: "a link to a node the text lacks",
      line: '  out exec "then" -> Ghost_1.execute',
    },
    {
      name: "an arrow of no known form",
      line: '  out exec "then" >> A_1.execute',
    },
    { name: "a pin line without a name", line: "  in S int" },
    { name: "a line of no known form", line: "  A_1.then to B_1.execute" },
  ])("names $name by its line, and keeps the rest", ({ line }) => {
    const text = [
      "# BGL v2.0",
      "",
      '[A_1] F "A"',
      '  out exec "then"',
      line,
      '[B_1] F "B"',
      '  in exec "execute"',
    ].join("\n");
    const { unread } = read(text);
    expect(unread).toEqual([`line 5: ${line.trim()}`]);
  });
});
