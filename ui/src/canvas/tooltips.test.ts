import { beforeEach, describe, expect, test, vi } from "vitest";
import { stored, storedGraph, wire } from "../bgl/testGraph";
import { buildCanvasGraph } from "./canvasGraph";
import { nodeAiContext } from "./nodeAiContext";
import { tooltipSource } from "./tooltips";

beforeEach(() => {
  vi.stubGlobal("document", { documentElement: { getAttribute: () => null } });
  return () => vi.unstubAllGlobals();
});

// Entry → Branch; Branch.True → Print; Branch.then-less False → Print String (second);
// a getter feeds the Branch condition and both prints' text.
const graph = storedGraph(
  [
    stored("e", "FEntry", "Move", [["out", "exec", "then"]]),
    stored("b", "Br", "Branch", [
      ["in", "exec", "execute"],
      ["in", "bool", "Condition"],
      ["out", "exec", "True"],
      ["out", "exec", "False"],
    ]),
    stored("p", "F", "Print String", [
      ["in", "exec", "execute"],
      ["in", "string", "In String", "Hello"],
      ["in", "float", "Duration"],
    ]),
    stored("q", "F", "Print String", [
      ["in", "exec", "execute"],
      ["in", "string", "In String"],
    ]),
    stored("g", "G", "Get Alive", [["out", "bool", ""]]),
    stored("x", "F", "Unwired", [["in", "int", "Count"]]),
  ],
  [
    wire("e:then", "b:execute"),
    wire("b:True", "p:execute"),
    wire("b:False", "q:execute"),
    wire("g:", "b:Condition"),
    wire("g:", "q:In String"),
  ],
);

const built = () =>
  buildCanvasGraph(graph, {
    functionName: "Move",
    saved: { nodeCount: 0, positions: new Map() },
    waypoints: {},
    onWaypointChange: () => {},
    style: "bezier",
  });

const tooltipOf = (id: string) => {
  const { nodes, edges } = built();
  return tooltipSource(
    () => nodes,
    () => edges,
  )(id);
};

describe("node tooltips", () => {
  test.each([
    [
      "b",
      {
        bglId: "Branch_1",
        execFrom: ["Move_1"],
        execTo: [
          { pin: "True", to: "PrintString_1" },
          { pin: "False", to: "PrintString_2" },
        ],
        inputs: [{ name: "Condition", from: "GetAlive_1" }],
        outputs: [],
      },
    ],
    [
      "p",
      {
        bglId: "PrintString_1",
        execFrom: ["Branch_1.True"],
        execTo: [],
        inputs: [
          { name: "In String", val: "Hello" },
          { name: "Duration", val: "" },
        ],
        outputs: [],
      },
    ],
    [
      "g",
      {
        bglId: "GetAlive_1",
        execFrom: [],
        execTo: [],
        inputs: [],
        outputs: [
          { name: "", to: ["Branch_1.Condition", "PrintString_2.In String"] },
        ],
      },
    ],
    [
      "e",
      {
        bglId: "Move_1",
        execFrom: [],
        execTo: [{ pin: "then", to: "Branch_1" }],
        inputs: [],
        outputs: [],
      },
    ],
  ])("%s", (id, info) => {
    expect(tooltipOf(id)).toEqual(info);
  });

  test("a wire drawn after the graph opened shows on the next hover", () => {
    const { nodes, edges } = built();
    let shown = edges;
    const tooltip = tooltipSource(
      () => nodes,
      () => shown,
    );
    expect(tooltip("x")?.inputs).toEqual([{ name: "Count", val: "" }]);
    const getter = edges.find((e) => e.source === "g")!;
    shown = [
      ...edges,
      { ...getter, id: "new", target: "x", targetHandle: "x:Count" },
    ];
    expect(tooltip("x")?.inputs).toEqual([
      { name: "Count", from: "GetAlive_1" },
    ]);
  });
});

describe("nodeAiContext", () => {
  const context = (
    id: string,
    mode: "node" | "direct" | "upstream",
    question = "",
  ) => {
    const { nodes, edges } = built();
    return nodeAiContext(id, mode, nodes, edges, question);
  };

  test("one node, with its inputs and outputs", () => {
    expect(context("b", "node", "Why?")).toBe(
      [
        '[Branch_1 | type: branch | label: "Branch"]',
        "  Inputs:",
        "  execute (exec) ← Move_1.then",
        "  Condition (bool) ← GetAlive_1",
        "  Outputs:",
        "  True (exec) → PrintString_1.execute",
        "  False (exec) → PrintString_2.execute",
        "",
        "Question: Why?",
      ].join("\n"),
    );
  });

  test.each([
    [
      "direct",
      "b",
      "--- Connected nodes (4) ---",
      ["Move_1", "PrintString_1", "PrintString_2", "GetAlive_1"],
    ],
    [
      "upstream",
      "q",
      "--- Upstream nodes (3) ---",
      ["Move_1", "Branch_1", "GetAlive_1"],
    ],
  ] as const)("%s neighbours in canvas order", (mode, id, heading, ids) => {
    const lines = context(id, mode).split("\n");
    expect(lines[0]).toBe("--- Focus node ---");
    const at = lines.indexOf(heading);
    expect(at).toBeGreaterThan(0);
    const described = lines
      .slice(at + 1)
      .filter((l) => l.startsWith("["))
      .map((l) => l.slice(1, l.indexOf(" ")));
    expect(described).toEqual(ids);
  });

  test("an unconnected node has no neighbour heading; an empty question is marked", () => {
    expect(context("x", "direct")).toBe(
      [
        "--- Focus node ---",
        '[Unwired_1 | type: function | label: "Unwired"]',
        "  Inputs:",
        "  Count (int) (unconnected)",
        "",
        "Question: (your question here)",
      ].join("\n"),
    );
  });

  test("a node that is not on the canvas gives the question alone", () => {
    expect(context("nope", "direct", "Hi")).toBe("Hi");
  });
});
