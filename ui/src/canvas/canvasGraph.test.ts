import { beforeEach, describe, expect, test, vi } from "vitest";
import { execIn, execOut, node, pin, printString } from "../bgl/testClipboard";
import { step, stored, storedGraph, wire } from "../bgl/testGraph";
import type { FunctionGraph } from "../types/graph";
import { buildCanvasGraph } from "./canvasGraph";
import { parseStoredPositions, type StoredPositions } from "./layoutStorage";
import type { BpFlowNode, CanvasNode } from "./types";

beforeEach(() => {
  vi.stubGlobal("document", { documentElement: { getAttribute: () => null } });
  return () => vi.unstubAllGlobals();
});

const noPositions: StoredPositions = { nodeCount: 0, positions: new Map() };

function build(graph: FunctionGraph, saved = noPositions, style = "bezier") {
  return buildCanvasGraph(graph, {
    functionName: "Move",
    saved,
    waypoints: { "a:then->b:execute": [{ x: 5, y: 6 }] },
    onWaypointChange: () => {},
    style,
  });
}

const bp = (n: CanvasNode) => n as BpFlowNode;

describe("stored positions", () => {
  const twelve = Array.from({ length: 12 }, (_, i) =>
    stored(`n${i}`, "F", `N${i}`, [], [i, i]),
  );
  const saved = (count: number) =>
    parseStoredPositions({
      nodeCount: count,
      positions: { n0: { x: 100, y: 200 }, n5: { x: -3, y: 4.5 } },
    });

  test.each([
    ["the same node count", twelve, saved(12), [100, 200], false],
    [
      "one node more",
      [...twelve, stored("n12", "F", "N12", [])],
      saved(12),
      [0, 0],
      true,
    ],
    ["nothing saved", twelve, noPositions, [0, 0], true],
  ])("%s", (_, nodes, positions, first, stale) => {
    const built = build(storedGraph(nodes), positions);
    expect([built.nodes[0].position.x, built.nodes[0].position.y]).toEqual(
      first,
    );
    expect(built.positionsStale).toBe(stale);
  });

  test.each([
    [
      "current form",
      { nodeCount: 2, positions: { a: { x: 1, y: 2 } } },
      2,
      ["a"],
    ],
    ["older bare map", { a: { x: 1, y: 2 }, b: { x: 3, y: 4 } }, 2, ["a", "b"]],
    [
      "unreadable entries dropped",
      { nodeCount: 3, positions: { a: { x: "1", y: 2 }, b: { x: 0, y: 0 } } },
      3,
      ["b"],
    ],
    ["not an object", [1, 2], 0, []],
    ["absent", undefined, 0, []],
  ])("%s", (_, value, count, ids) => {
    const parsed = parseStoredPositions(value);
    expect(parsed.nodeCount).toBe(count);
    expect([...parsed.positions.keys()]).toEqual(ids);
  });
});

describe("stored graphs", () => {
  const graph = storedGraph(
    [
      step("a", "FEntry", "Move"),
      step("b", "F", "Print String"),
      step("c", "F", "print  string"),
      stored("k", "Knot", "Reroute Node", [
        ["in", "float", "InputPin"],
        ["out", "float", "OutputPin"],
      ]),
      stored("g", "G", "Get Speed", [["out", "float", "Speed"]]),
      step("d", "F", "Print String"),
    ],
    [wire("a:then", "b:execute"), wire("g:Speed", "k:InputPin")],
  );

  test("nodes are numbered per lower-cased label in node order", () => {
    const built = build(graph);
    expect(built.nodes.map((n) => [n.type, n.data.nodeIndex])).toEqual([
      ["bp", 1],
      ["bp", 1],
      ["bp", 1],
      ["reroute", 1],
      ["bp", 1],
      ["bp", 2],
    ]);
  });

  test("kinds, purity, getter type, wires and connected pins", () => {
    const built = build(graph);
    const [entry, print, , knot, getter] = built.nodes;
    expect(bp(entry).data.nodeType).toBe("entry");
    expect(bp(getter).data).toMatchObject({
      nodeType: "variable",
      isPure: true,
      primaryPinType: "float",
    });
    expect(knot).toMatchObject({
      type: "reroute",
      data: {
        color: "#2ecc71",
        inPinId: "k:InputPin",
        outPinId: "k:OutputPin",
      },
    });
    expect(bp(print).data.inputs[0].connected).toBe(true);
    expect(bp(print).data.outputs[0].connected).toBe(false);
    expect(built.edges[0]).toMatchObject({
      type: "reroutable",
      style: { stroke: "#ffffff", strokeWidth: 2.5, opacity: 0.9 },
      data: { isExec: true, waypoints: [{ x: 5, y: 6 }] },
    });
    expect(built.edges[1]).toMatchObject({
      style: { stroke: "#2ecc71", strokeWidth: 1.5, opacity: 0.8 },
      data: { isExec: false, waypoints: [] },
    });
    expect(built.storedEdgeIds).toEqual(
      new Set(["a:then->b:execute", "g:Speed->k:InputPin"]),
    );
  });

  test("the step style draws orthogonal wires and ignores the bezier waypoints", () => {
    const built = build(graph, noPositions, "step");
    expect(built.edges[0].type).toBe("orthogonal");
  });

  test("stored nodes win over the editor text", () => {
    const built = build({
      ...graph,
      raw_content: printString("K2Node_CallFunction_0"),
    });
    expect(built.nodes).toHaveLength(6);
  });
});

describe("editor text and the placeholder", () => {
  const text = [
    node("K2Node_FunctionEntry", "K2Node_FunctionEntry_0", [
      execOut("A1", "K2Node_CallFunction_0 B1"),
    ]),
    printString(
      "K2Node_CallFunction_0",
      [
        execIn("B1"),
        pin("B2", "self", "object"),
        pin("B3", "Target", "object", { props: 'DefaultValue="Other",' }),
      ],
      [300, 0],
    ),
    node("K2Node_FunctionResult", "K2Node_FunctionResult_0", [], [600, 0]),
  ].join("\n");

  test("a function with only editor text is drawn from it, without stored edge ids", () => {
    const built = build({ nodes: [], edges: [], raw_content: text });
    expect(built.nodes.map((n) => bp(n).data.nodeType)).toEqual([
      "entry",
      "function",
      "return",
    ]);
    expect(built.edges).toHaveLength(1);
    expect(built.storedEdgeIds).toBeNull();
    const call = bp(built.nodes[1]).data;
    expect(
      call.inputs.map((p) => [p.label, p.defaultValue, p.connected]),
    ).toEqual([
      ["execute", undefined, true],
      ["self", "self", false],
      ["Target", "Other", false],
    ]);
  });

  test.each([
    ["neither nodes nor text", { nodes: [], edges: [], raw_content: null }],
    [
      "text without nodes",
      { nodes: [], edges: [], raw_content: "Begin Object junk" },
    ],
  ])("%s: one placeholder node", (_, graph) => {
    const built = build(graph);
    expect(built.nodes).toEqual([
      expect.objectContaining({
        id: "placeholder",
        position: { x: 80, y: 120 },
        data: expect.objectContaining({
          label: "Move",
          nodeType: "entry",
          execOut: true,
          inputs: [],
          outputs: [],
        }),
      }),
    ]);
    expect(built.edges).toEqual([]);
  });

  test.each([
    {
      name: "a drawn graph",
      cut: text.slice(0, text.lastIndexOf("End Object")),
    },
    {
      name: "the placeholder",
      cut: 'Begin Object Class=/Script/UnrealEd.EdGraphNode_Comment Name="C"\nEnd Object',
    },
  ])("$name says what the editor text holds that it does not", ({ cut }) => {
    const built = build({ nodes: [], edges: [], raw_content: cut });
    expect(built.leftOut).toHaveLength(1);
    expect(built.leftOut[0]).toMatch(
      /^(the text ends inside a node: K2Node_FunctionResult_0|1 node not read: comment box C$)/,
    );
  });
});
