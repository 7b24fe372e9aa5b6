// The canvas node menu's question text, which the chat receives through "wv-send-to-chat".
import { describe, expect, it } from "vitest";
import { nodeAiContext, type AiContextMode } from "../canvas/nodeAiContext";
import type { CanvasEdge, CanvasNode, CanvasPin } from "../canvas/types";

const pin = (id: string, label: string, type: string, defaultValue?: string) =>
  ({ id, label, type, defaultValue, connected: false }) as CanvasPin;

const bp = (
  id: string,
  label: string,
  nodeIndex: number,
  inputs: CanvasPin[],
  outputs: CanvasPin[],
): CanvasNode => ({
  id,
  type: "bp",
  position: { x: 0, y: 0 },
  data: {
    label,
    nodeType: "function",
    isPure: false,
    inputs,
    outputs,
    nodeIndex,
  },
});

const wire = (
  source: string,
  sourceHandle: string,
  target: string,
  targetHandle: string,
): CanvasEdge => ({
  id: `${source}.${sourceHandle}-${target}.${targetHandle}`,
  source,
  sourceHandle,
  target,
  targetHandle,
});

// Entry -> Print String (fed by Get Health) ; Loose stands apart; Get Health feeds a reroute.
const NODES: CanvasNode[] = [
  bp("loose", "Loose", 1, [], []),
  bp(
    "print",
    "Print String",
    1,
    [
      pin("p-exec", "execute", "exec"),
      pin("p-in", "In String", "string"),
      pin("p-dur", "Duration", "real", "2.0"),
      pin("p-key", "Key", "name"),
    ],
    [pin("p-then", "then", "exec")],
  ),
  bp("entry", "Heal", 1, [], [pin("e-then", "then", "exec")]),
  bp("get", "Get Health", 2, [], [pin("g-out", "", "real")]),
  {
    id: "knot",
    type: "reroute",
    position: { x: 0, y: 0 },
    data: { color: "#fff", inPinId: "k-in", outPinId: "k-out", nodeIndex: 4 },
  },
];
const EDGES: CanvasEdge[] = [
  wire("entry", "e-then", "print", "p-exec"),
  wire("get", "g-out", "print", "p-in"),
  wire("get", "g-out", "knot", "k-in"),
];

const PRINT = [
  '[PrintString_1 | type: function | label: "Print String"]',
  "  Inputs:",
  "  execute (exec) ← Heal_1.then",
  "  In String (string) ← GetHealth_2",
  "  Duration (real) = 2.0",
  "  Key (name) (unconnected)",
  "  Outputs:",
  "  then (exec) (unconnected)",
];

describe("nodeAiContext", () => {
  const cases: {
    name: string;
    nodeId: string;
    mode: AiContextMode;
    question: string;
    lines: string[];
  }[] = [
    {
      name: "a node that is not on the canvas gives the question alone",
      nodeId: "gone",
      mode: "direct",
      question: "Why?",
      lines: ["Why?"],
    },
    {
      name: "this node only",
      nodeId: "print",
      mode: "node",
      question: "Why?",
      lines: [...PRINT, "", "Question: Why?"],
    },
    {
      name: "connections in canvas order; a reroute is not one",
      nodeId: "get",
      mode: "direct",
      question: "",
      lines: [
        "--- Focus node ---",
        '[GetHealth_2 | type: function | label: "Get Health"]',
        "  Outputs:",
        "   (real) → PrintString_1.In String",
        "   (real) → _4",
        "--- Connected nodes (1) ---",
        ...PRINT,
        "",
        "Question: (your question here)",
      ],
    },
    {
      name: "an unconnected node has no connections heading",
      nodeId: "loose",
      mode: "direct",
      question: "",
      lines: [
        "--- Focus node ---",
        '[Loose_1 | type: function | label: "Loose"]',
        "",
        "Question: (your question here)",
      ],
    },
    {
      name: "everything upstream, in canvas order",
      nodeId: "print",
      mode: "upstream",
      question: "Q",
      lines: [
        "--- Focus node ---",
        ...PRINT,
        "--- Upstream nodes (2) ---",
        '[Heal_1 | type: function | label: "Heal"]',
        "  Outputs:",
        "  then (exec) → PrintString_1.execute",
        '[GetHealth_2 | type: function | label: "Get Health"]',
        "  Outputs:",
        "   (real) → PrintString_1.In String",
        "   (real) → _4",
        "",
        "Question: Q",
      ],
    },
  ];
  it.each(cases)("$name", ({ nodeId, mode, question, lines }) => {
    expect(nodeAiContext(nodeId, mode, NODES, EDGES, question)).toBe(
      lines.join("\n"),
    );
  });
});
