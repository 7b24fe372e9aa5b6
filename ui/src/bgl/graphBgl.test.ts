import { expect, test } from "vitest";
import { graphToBgl } from "./graphBgl";
import { step, stored, storedGraph, wire } from "./testGraph";

test("a graph without nodes", () => {
  expect(graphToBgl(storedGraph([]), "F")).toBe(
    "# BGL v2.0\n\n# (no nodes — graph is empty)",
  );
});

test("ids, names, types, pins and connections", () => {
  const first = stored(
    "n1",
    "",
    "Print String",
    [
      ["in", "exec", ""],
      ["out", "exec", ""],
      ["in", "string", "InString", "Hi"],
      ["in", "float", "Duration", "2.0"],
    ],
    [2.5, -2.5],
  );
  first.pins[1].id = "n1:out";
  const graph = storedGraph(
    [
      first,
      stored("n2", "F", "Print String", [["in", "exec", "execute"]], [0.4, 10]),
      stored("n3", "F", "", [["in", "exec", "execute"]]),
      stored("n4", "Seq", "+", [
        ["out", "object", "Target", null, "BP_Enemy_C"],
        ["out", "array", "Items", null, "int"],
        ["out", "delegate", "OnHit", null, "Signature"],
        ["out", "", "Odd"],
        ["out", "int", ""],
      ]),
    ],
    [
      wire("n1:out", "n2:execute"),
      wire("n1:out", "n3:execute"),
      wire("n4:", "n1:InString"),
      wire("n4:Items", "n1:Duration"),
      wire("n4:Target", "missing:pin"),
    ],
  );
  expect(graphToBgl(graph, "Jump")).toBe(
    [
      "# BGL v2.0",
      "",
      '[Print_String_1] F "Print String" @ 3,-2',
      '  in  exec "execute"',
      '  out exec "then" -> Print_String_2.execute, -> F_1.execute',
      '  in  S string "InString" <- Node_1.ReturnValue',
      '  in  S float "Duration" <- Node_1.Items',
      "",
      '[Print_String_2] F "Print String" @ 0,10',
      '  in  exec "execute"',
      "",
      '[F_1] F "Jump" @ 0,0',
      '  in  exec "execute"',
      "",
      '[Node_1] Seq "+" @ 0,0',
      '  out S BP_Enemy_C "Target"',
      '  out A int "Items"',
      '  out S delegate "OnHit"',
      '  out S object "Odd"',
      '  out S int "ReturnValue"',
    ].join("\n"),
  );
});

test("a default shows when nothing feeds the input", () => {
  const graph = storedGraph([
    stored("n", "F", "Delay", [
      ["in", "float", "Duration", "0.123456"],
      ["in", "string", "Empty", ""],
    ]),
  ]);
  expect(graphToBgl(graph, "F")).toContain(
    '  in  S float "Duration" =0.123456\n  in  S string "Empty"',
  );
});

test("a node without a position is written without one", () => {
  const node = { ...step("A"), x: Number.NaN };
  expect(graphToBgl(storedGraph([node]), "F").split("\n")[2]).toBe(
    '[A_1] F "A"',
  );
});
