import { describe, expect, test } from "vitest";
import { graphPseudocode } from "./graphPseudocode";
import { step, stored, storedGraph, wire } from "./testGraph";

const entry = (name = "") =>
  stored("Entry", "FEntry", name, [["out", "exec", "then"]]);

describe("graphPseudocode", () => {
  test("empty forms", () => {
    expect(graphPseudocode(storedGraph([]), "Jump")).toBe(
      "fn Jump() {\n  // empty\n}",
    );
    const pureOnly = storedGraph([
      stored("P", "G", "Health", [["out", "int", "Health"]]),
    ]);
    expect(graphPseudocode(pureOnly, "Jump")).toBe(
      "fn Jump() {\n  // (no exec chain found)\n}",
    );
    expect(graphPseudocode(storedGraph([entry()]), "Jump")).toBe(
      "fn Jump() {\n  // empty\n}",
    );
  });

  test("calls, setters, returns and the values that feed them", () => {
    const graph = storedGraph(
      [
        stored("Entry", "FEntry", "Heal", [
          ["out", "exec", "then"],
          ["out", "float", "Amount"],
          ["out", "float", "Unused"],
        ]),
        stored("Clamp", "F", "Clamp", [
          ["in", "exec", "execute"],
          ["out", "exec", "then"],
          ["in", "float", "Value"],
          ["in", "float", "Min", "0"],
          ["in", "float", "Max"],
          ["out", "float", "ReturnValue"],
        ]),
        stored("Set", "Sv", "Health", [
          ["in", "exec", "execute"],
          ["out", "exec", "then"],
          ["in", "float", "Health"],
        ]),
        stored("Add", "Op", "Add", [
          ["in", "float", "A"],
          ["in", "float", "B", "5"],
          ["out", "float", "ReturnValue"],
        ]),
        stored("Break", "F", "Break", [
          ["in", "struct", "V", "(1,2)"],
          ["out", "float", "X"],
          ["out", "float", "Y"],
        ]),
        stored("Ret", "FResult", "Return", [
          ["in", "exec", "execute"],
          ["in", "bool", "Ok", "true"],
        ]),
      ],
      [
        wire("Entry:then", "Clamp:execute"),
        wire("Entry:Amount", "Clamp:Value"),
        wire("Clamp:then", "Set:execute"),
        wire("Break:X", "Add:A"),
        wire("Add:ReturnValue", "Set:Health"),
        wire("Set:then", "Ret:execute"),
      ],
    );
    expect(graphPseudocode(graph, "Fallback")).toBe(
      [
        "fn Heal(Amount: float) {",
        "  ReturnValue ← Clamp(Value: Amount, Min: 0, Max: Max)",
        "  Health = Add(Break((1,2)).X, 5)",
        "  return { Ok = true }",
        "}",
      ].join("\n"),
    );
  });

  test("a branch writes both sides and continues where they meet", () => {
    const branch = stored("If", "Br", "Branch", [
      ["in", "exec", "execute"],
      ["in", "bool", "Condition"],
      ["out", "exec", "True"],
      ["out", "exec", "else"],
    ]);
    const graph = storedGraph(
      [entry(), branch, step("A"), step("B"), step("M"), step("End")],
      [
        wire("Entry:then", "If:execute"),
        wire("If:True", "A:execute"),
        wire("If:else", "B:execute"),
        wire("A:then", "M:execute"),
        wire("B:then", "M:execute"),
        wire("M:then", "End:execute"),
      ],
    );
    expect(graphPseudocode(graph, "F")).toBe(
      [
        "fn F() {",
        "  if (Condition) {",
        "    A()",
        "  } else {",
        "    B()",
        "  }",
        "  M()",
        "  End()",
        "}",
      ].join("\n"),
    );

    const oneSided = storedGraph(
      [entry(), branch, step("B")],
      [wire("Entry:then", "If:execute"), wire("If:else", "B:execute")],
    );
    expect(graphPseudocode(oneSided, "F")).toBe(
      [
        "fn F() {",
        "  if (Condition) {",
        "    // empty",
        "  } else {",
        "    B()",
        "  }",
        "}",
      ].join("\n"),
    );
  });

  test("events and reroutes", () => {
    const graph = storedGraph(
      [
        stored("Play", "Ev", "BeginPlay", [["out", "exec", "Then"]]),
        stored("Key", "Ev", "Input", [
          ["out", "exec", "Pressed"],
          ["out", "exec", "Released"],
        ]),
        step("Knot", "Knot"),
        step("A"),
        step("B"),
      ],
      [
        wire("Play:Then", "Knot:execute"),
        wire("Knot:then", "A:execute"),
        wire("Key:Pressed", "B:execute"),
      ],
    );
    expect(graphPseudocode(graph, "F")).toBe(
      [
        "fn BeginPlay() {",
        "  A()",
        "}",
        "",
        "fn Input() {",
        "  on Pressed:",
        "    B()",
        "}",
      ].join("\n"),
    );
  });

  test("without entries or events, each root starts a block and a sequence ends its chain", () => {
    const graph = storedGraph(
      [
        step("Root", "F", "Start"),
        step("Seq", "Seq", "Sequence"),
        step("After"),
        step("Other"),
      ],
      [wire("Root:then", "Seq:execute"), wire("Seq:then", "After:execute")],
    );
    expect(graphPseudocode(graph, "F")).toBe(
      ["fn Start() {", "  Sequence()", "}", "", "fn Other() {", "}"].join("\n"),
    );
  });

  test("values nest five levels deep", () => {
    const pure = Array.from({ length: 7 }, (_, i) =>
      stored(`P${i}`, "F", `P${i}`, [
        ["in", "int", "In", "1"],
        ["out", "int", "Out"],
      ]),
    );
    const graph = storedGraph(
      [
        entry(),
        stored("Set", "Sv", "X", [
          ["in", "exec", "execute"],
          ["in", "int", "X"],
        ]),
        ...pure,
      ],
      [
        wire("Entry:then", "Set:execute"),
        wire("P0:Out", "Set:X"),
        ...pure.slice(1).map((_, i) => wire(`P${i + 1}:Out`, `P${i}:In`)),
      ],
    );
    expect(graphPseudocode(graph, "F").split("\n")[1]).toBe(
      "  X = P0(P1(P2(P3(P4(P5(…))))))",
    );
  });

  test("very deep nesting is cut instead of overflowing the stack", () => {
    const branches = Array.from({ length: 3000 }, (_, i) =>
      stored(`B${i}`, "Br", "Branch", [
        ["in", "exec", "execute"],
        ["out", "exec", "then"],
      ]),
    );
    const edges = [
      wire("Entry:then", "B0:execute"),
      ...branches
        .slice(1)
        .map((_, i) => wire(`B${i}:then`, `B${i + 1}:execute`)),
    ];
    expect(
      graphPseudocode(storedGraph([entry(), ...branches], edges), "F").endsWith(
        "\n\n// (truncated)",
      ),
    ).toBe(true);
  });
});
