import { beforeEach, describe, expect, test, vi } from "vitest";
import { stored } from "../bgl/testGraph";
import type { BglCacheEntry, FunctionGraph } from "../types/graph";

// A back end of one project: Blueprints with their functions, each function's cache row and
// graph. A value of "fail" makes that command reject for that id.
interface Backend {
  blueprints: Record<string, string[]> | "fail";
  failFunctions?: string[];
  caches: Record<string, BglCacheEntry | null | "fail">;
  graphs: Record<string, FunctionGraph | "fail">;
  failWrites?: string[];
}

let backend: Backend;
const calls: [string, Record<string, unknown>][] = [];

const invoke = vi.fn(
  async (name: string, args: Record<string, unknown> = {}) => {
    calls.push([name, args]);
    const id = (args.functionId ??
      args.blueprintId ??
      args.projectId) as string;
    const answer = (value: unknown) => {
      if (value === "fail") throw `${name} failed`;
      return value;
    };
    switch (name) {
      case "list_blueprints":
        if (backend.blueprints === "fail") throw "no blueprints";
        return Object.keys(backend.blueprints).map((bp) => ({ id: bp }));
      case "list_functions":
        if (backend.failFunctions?.includes(id)) throw "no functions";
        return (backend.blueprints as Record<string, string[]>)[id].map(
          (fn) => ({ id: fn, name: `Fn_${fn}`, blueprint_id: id }),
        );
      case "get_bgl_cache":
        return answer(backend.caches[id] ?? null);
      case "get_function_graph":
        return answer(backend.graphs[id]);
      case "save_bgl_cache":
      case "cache_pseudocode":
        if (backend.failWrites?.includes(`${name} ${id}`)) throw "disk full";
        return null;
    }
    throw `unexpected ${name}`;
  },
);
vi.mock("../api/bridge", () => ({
  invoke,
  listen: vi.fn(),
  insideProgramWindow: () => false,
}));

const { fillExportCaches } = await import("./fillExportCaches");

const withNodes: FunctionGraph = {
  nodes: [stored("n1", "FEntry", "Entry", [["out", "exec", "then"]])],
  edges: [],
  raw_content: null,
};
const empty: FunctionGraph = { nodes: [], edges: [], raw_content: null };

/** The cache writes the fill made, as "<command> <function id>". */
const writes = () =>
  calls
    .filter(
      ([name]) => name === "save_bgl_cache" || name === "cache_pseudocode",
    )
    .map(([name, args]) => `${name} ${args.functionId}`);

beforeEach(() => {
  calls.length = 0;
});

describe("which caches the fill writes", () => {
  test.each<[string, Backend, string[]]>([
    [
      "both texts cached: nothing read or written beyond the cache",
      {
        blueprints: { b: ["f"] },
        caches: { f: { bgl_text: "# BGL", pseudo_text: "fn f()" } },
        graphs: { f: withNodes },
      },
      [],
    ],
    [
      "no cache row: both written",
      {
        blueprints: { b: ["f"] },
        caches: { f: null },
        graphs: { f: withNodes },
      },
      ["save_bgl_cache f", "cache_pseudocode f"],
    ],
    [
      "BGL cached, pseudocode missing: only the pseudocode",
      {
        blueprints: { b: ["f"] },
        caches: { f: { bgl_text: "# BGL", pseudo_text: null } },
        graphs: { f: withNodes },
      },
      ["cache_pseudocode f"],
    ],
    [
      "pseudocode cached, BGL empty: only the BGL",
      {
        blueprints: { b: ["f"] },
        caches: { f: { bgl_text: "", pseudo_text: "fn f()" } },
        graphs: { f: withNodes },
      },
      ["save_bgl_cache f"],
    ],
    [
      "both texts empty: both written",
      {
        blueprints: { b: ["f"] },
        caches: { f: { bgl_text: "", pseudo_text: "" } },
        graphs: { f: withNodes },
      },
      ["save_bgl_cache f", "cache_pseudocode f"],
    ],
    [
      "a function without nodes gets nothing",
      { blueprints: { b: ["f"] }, caches: { f: null }, graphs: { f: empty } },
      [],
    ],
    [
      "a failing cache read skips that function only",
      {
        blueprints: { b: ["f", "g"] },
        caches: { f: "fail", g: null },
        graphs: { f: withNodes, g: withNodes },
      },
      ["save_bgl_cache g", "cache_pseudocode g"],
    ],
    [
      "a failing graph read skips that function only",
      {
        blueprints: { b: ["f", "g"] },
        caches: { f: null, g: null },
        graphs: { f: "fail", g: withNodes },
      },
      ["save_bgl_cache g", "cache_pseudocode g"],
    ],
    [
      "a failing BGL write skips the rest of that function",
      {
        blueprints: { b: ["f", "g"] },
        caches: { f: null, g: null },
        graphs: { f: withNodes, g: withNodes },
        failWrites: ["save_bgl_cache f"],
      },
      ["save_bgl_cache f", "save_bgl_cache g", "cache_pseudocode g"],
    ],
    [
      "every Blueprint's functions, archived ones too, in the answered order",
      {
        blueprints: { b1: ["f"], b2: ["g"] },
        caches: { f: null, g: null },
        graphs: { f: withNodes, g: withNodes },
      },
      [
        "save_bgl_cache f",
        "cache_pseudocode f",
        "save_bgl_cache g",
        "cache_pseudocode g",
      ],
    ],
    [
      "a failing function list ends the fill after the Blueprints before it",
      {
        blueprints: { b1: ["f"], b2: ["g"], b3: ["h"] },
        failFunctions: ["b2"],
        caches: { f: null, g: null, h: null },
        graphs: { f: withNodes, g: withNodes, h: withNodes },
      },
      ["save_bgl_cache f", "cache_pseudocode f"],
    ],
    [
      "a failing Blueprint list fills nothing",
      { blueprints: "fail", caches: {}, graphs: {} },
      [],
    ],
  ])("%s", async (_, fixture, expected) => {
    backend = fixture;
    await expect(fillExportCaches("p")).resolves.toBeUndefined();
    expect(writes()).toEqual(expected);
  });
});

test("the written texts are the page's BGL and pseudocode of the stored graph", async () => {
  backend = {
    blueprints: { b: ["f"] },
    caches: { f: null },
    graphs: { f: withNodes },
  };
  await fillExportCaches("p");
  const { graphToBgl } = await import("../bgl/graphBgl");
  const { graphPseudocode } = await import("../bgl/graphPseudocode");
  expect(calls).toContainEqual([
    "save_bgl_cache",
    { functionId: "f", bglText: graphToBgl(withNodes, "Fn_f") },
  ]);
  expect(calls).toContainEqual([
    "cache_pseudocode",
    { functionId: "f", pseudoText: graphPseudocode(withNodes, "Fn_f") },
  ]);
});

test("progress counts every function of the project, failing ones included", async () => {
  backend = {
    blueprints: { b1: ["f", "g"], b2: ["h"] },
    caches: { f: null, g: "fail", h: null },
    graphs: { f: withNodes, h: empty },
  };
  const seen: string[] = [];
  await fillExportCaches("p", (done, total) => seen.push(`${done}/${total}`));
  expect(seen).toEqual(["0/3", "1/3", "2/3", "3/3"]);
});
