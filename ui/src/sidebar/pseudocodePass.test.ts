import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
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
import type { PassJob } from "./pseudocodeText";

// The back end of the pass: each function's graph ("fail" rejects), the texts it stores, who
// called (the page or its worker), and how many commands were in flight at most.
let graphs: Record<string, FunctionGraph | "fail">;
const stored = new Map<string, string>();
const graphCalls: string[] = [];
const callers = new Set<string>();
let inFlight = 0;
let mostInFlight = 0;

// The host the page runs in: the browser host hands workers a key, the program's window none.
let insideWindow = false;
const TOKEN = "ab".repeat(32);

const backEnd =
  (caller: "page" | "worker") =>
  async (name: string, args: Record<string, unknown>) => {
    callers.add(caller);
    inFlight++;
    mostInFlight = Math.max(mostInFlight, inFlight);
    await new Promise((resolve) => setTimeout(resolve, 1));
    inFlight--;
    const id = args.functionId as string;
    if (name === "get_function_graph") {
      graphCalls.push(id);
      const graph = graphs[id];
      if (graph === "fail") throw "no such function";
      return graph;
    }
    if (name === "cache_pseudocode") {
      stored.set(id, args.pseudoText as string);
      return null;
    }
    throw `unexpected ${name}`;
  };
const invoke = vi.fn(backEnd("page"));
// Unread answers as each host gives them: a text in the window, bytes over HTTP.
const invokeUnparsed = vi.fn(
  async (name: string, args: Record<string, unknown>) => {
    const json = JSON.stringify(await invoke(name, args));
    return insideWindow ? json : new TextEncoder().encode(json).buffer;
  },
);
vi.mock("../api/bridge", () => ({
  invoke,
  invokeUnparsed,
  listen: vi.fn(),
  insideProgramWindow: () => insideWindow,
  workerCommandKey: () => (insideWindow ? null : TOKEN),
  workerCommands: (key: string) => {
    if (key !== TOKEN) throw new Error(`worker given the key ${key}`);
    const call = backEnd("worker");
    return { invoke: call, invokeUnparsed: call };
  },
}));

const { runPassJob } = await import("./pseudocodeText");

// The pass's worker, run in the test's own thread through the same job runner; a broken one
// reports an error for every job, as a worker whose script cannot load does.
let workerKind: "none" | "working" | "broken" = "none";
class TestWorker {
  onmessage: ((event: { data: string | null }) => void) | null = null;
  onerror: ((event: { preventDefault(): void }) => void) | null = null;
  postMessage(job: PassJob) {
    if (workerKind === "broken") {
      setTimeout(() => this.onerror?.({ preventDefault() {} }));
      return;
    }
    void runPassJob(job)
      .catch(() => null)
      .then((data) => this.onmessage?.({ data }));
  }
  terminate() {}
}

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

// Where the pass runs: the page reads the graphs itself without a worker or with a broken one;
// in the browser host its worker does everything; in the window the page reads, the worker makes.
const hosts = [
  { host: "no worker", worker: "none", insideWindow: false, readers: ["page"] },
  {
    host: "browser host",
    worker: "working",
    insideWindow: false,
    readers: ["worker"],
  },
  {
    host: "program window",
    worker: "working",
    insideWindow: true,
    readers: ["page"],
  },
  {
    host: "broken worker",
    worker: "broken",
    insideWindow: false,
    readers: ["page"],
  },
] as const;

describe.each(hosts)("$host", (host) => {
  beforeEach(() => {
    stored.clear();
    graphCalls.length = 0;
    callers.clear();
    mostInFlight = 0;
    insideWindow = host.insideWindow;
    workerKind = host.worker;
    if (host.worker === "none") vi.stubGlobal("Worker", undefined);
    else vi.stubGlobal("Worker", TestWorker);
  });
  afterEach(() => vi.unstubAllGlobals());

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
      expect([...callers]).toEqual(host.readers);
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
});
