import { beforeEach, describe, expect, test, vi } from "vitest";
import { parseClipboardText } from "../bgl/clipboard";
import { clipboardPseudocode } from "../bgl/clipboardPseudocode";
import { graphPseudocode } from "../bgl/graphPseudocode";
import {
  clipboardText,
  event,
  execIn,
  execOut,
  node,
  printString,
} from "../bgl/testClipboard";
import { step, storedGraph, wire } from "../bgl/testGraph";
import type { BpFunction } from "../types/catalog";
import type { FunctionGraph } from "../types/graph";

// The back end of the pass: each function's graph ("fail" rejects), the texts it stores, and
// how many commands were in flight at most.
let graphs: Record<string, FunctionGraph | "fail">;
const stored = new Map<string, string>();
const graphCalls: string[] = [];
let inFlight = 0;
let mostInFlight = 0;

const invoke = vi.fn(async (name: string, args: Record<string, unknown>) => {
  inFlight++;
  mostInFlight = Math.max(mostInFlight, inFlight);
  await new Promise((resolve) => setTimeout(resolve, 1));
  inFlight--;
  const id = args.functionId as string;
  if (name === "get_function_graph") {
    graphCalls.push(id);
    const graph = graphs[id];
    if (graph === "fail") throw "no such function";
    // The answer as the browser host gives it: bytes of JSON.
    return new TextEncoder().encode(JSON.stringify(graph)).buffer;
  }
  if (name === "cache_pseudocode") {
    stored.set(id, args.pseudoText as string);
    return null;
  }
  throw `unexpected ${name}`;
});
vi.mock("../api/bridge", () => ({
  invoke,
  invokeUnparsed: invoke,
  listen: vi.fn(),
  insideProgramWindow: () => false,
}));

const { cachePseudocodeOf } = await import("./pseudocodePass");

const fn = (id: string): BpFunction =>
  ({ id, name: `Fn_${id}`, blueprint_id: "bp" }) as BpFunction;

const EDITOR_TEXT = clipboardText(
  node(
    "K2Node_Event",
    "K2Node_Event_0",
    [event("ReceiveBeginPlay"), execOut("A1", "K2Node_CallFunction_0 B1")],
    [0, 0],
  ),
  printString("K2Node_CallFunction_0", [execIn("B1"), execOut("B2")], [300, 0]),
);
const chain = storedGraph(
  [step("Entry", "FEntry"), step("Call")],
  [wire("Entry:then", "Call:execute")],
);
const fromEditor = (raw: string): string => {
  const parsed = parseClipboardText(raw);
  return clipboardPseudocode(parsed.nodes, parsed.edges);
};

beforeEach(() => {
  stored.clear();
  graphCalls.length = 0;
  mostInFlight = 0;
});

describe("the pass stores what the engines make", () => {
  test.each<[string, FunctionGraph | "fail", string | null]>([
    [
      "editor text, whatever the nodes",
      { ...chain, raw_content: EDITOR_TEXT },
      fromEditor(EDITOR_TEXT),
    ],
    ["stored nodes only", chain, graphPseudocode(chain, "Fn_f")],
    [
      "empty editor text: the nodes",
      { ...chain, raw_content: "" },
      graphPseudocode(chain, "Fn_f"),
    ],
    ["neither", storedGraph([]), null],
    ["a graph that cannot be read", "fail", null],
  ])("%s", async (_, graph, expected) => {
    graphs = { f: graph, after: chain };
    await cachePseudocodeOf([fn("f"), fn("after")]);
    expect(stored.get("f") ?? null).toBe(expected);
    // The pass goes on after any of them.
    expect(stored.get("after")).toBe(graphPseudocode(chain, "Fn_after"));
  });
});

test("Blueprints arriving together share one pass: one command at a time, each function once", async () => {
  graphs = { a: chain, b: chain, c: chain };
  const first = cachePseudocodeOf([fn("a"), fn("b")]);
  const second = cachePseudocodeOf([fn("b"), fn("c")]);
  await Promise.all([first, second]);
  expect(graphCalls).toEqual(["a", "b", "c"]);
  expect(mostInFlight).toBe(1);
  expect([...stored.keys()]).toEqual(["a", "b", "c"]);
  // A later Blueprint starts the pass again.
  await cachePseudocodeOf([fn("a")]);
  expect(graphCalls).toEqual(["a", "b", "c", "a"]);
});
