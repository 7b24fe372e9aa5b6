import { beforeEach, describe, expect, it, vi } from "vitest";
import { storedGraph, stored } from "../bgl/testGraph";

// Each command answers from the table, or fails when the case names it.
const answers: Record<string, unknown> = {};
let failing: string[] = [];
const invoke = vi.fn(async (name: string) => {
  if (failing.includes(name)) throw `${name} failed`;
  return answers[name];
});
vi.mock("../api/bridge", () => ({ invoke, listen: vi.fn() }));

const { loadAskContext, loadFunctionText } = await import("./askAiContext");

const HEAL = {
  kind: "function" as const,
  id: "f1",
  name: "Heal",
  blueprintId: "b1",
};

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  Object.assign(answers, {
    get_function_graph: storedGraph([
      stored("e", "FEntry", "Heal", [["out", "exec", "then"]]),
    ]),
    get_bgl_cache: { bgl_text: "cached bgl", pseudo_text: "cached pseudo" },
    list_variables: [{ name: "Health", var_type: "float" }],
    get_blueprint_widget_tree: {
      widget_tree: '[{"type":"Button","name":"Go"}]',
    },
  });
});

describe("loadAskContext keeps what loaded when another part fails", () => {
  const cases: {
    failing: string[];
    pseudocode: RegExp | null;
    bgl: RegExp | null;
    variables: boolean;
    widgetTree: boolean;
  }[] = [
    {
      failing: ["get_bgl_cache"],
      pseudocode: /Heal/,
      bgl: /^# BGL v2\.0/,
      variables: true,
      widgetTree: true,
    },
    {
      failing: ["get_function_graph"],
      pseudocode: /^cached pseudo$/,
      bgl: /^cached bgl$/,
      variables: true,
      widgetTree: true,
    },
    {
      failing: ["list_variables", "get_blueprint_widget_tree"],
      pseudocode: /Heal/,
      bgl: /^cached bgl$/,
      variables: false,
      widgetTree: false,
    },
    {
      failing: ["get_function_graph", "get_bgl_cache"],
      pseudocode: null,
      bgl: null,
      variables: true,
      widgetTree: true,
    },
  ];
  it.each(cases)("$failing failing", async (c) => {
    failing = c.failing;
    const context = await loadAskContext(HEAL);
    if (c.pseudocode) expect(context.pseudocode).toMatch(c.pseudocode);
    else expect(context.pseudocode).toBeNull();
    if (c.bgl) expect(context.bgl).toMatch(c.bgl);
    else expect(context.bgl).toBeNull();
    expect(context.variables !== null).toBe(c.variables);
    expect(context.widgetTree !== null).toBe(c.widgetTree);
  });

  it("a Blueprint whose variables fail still offers its widget tree", async () => {
    failing = ["list_variables"];
    const context = await loadAskContext({
      kind: "blueprint",
      id: "b1",
      name: "BP_Door",
    });
    expect(context.variables).toBeNull();
    expect(context.widgetTree).toBe("Button Go");
  });
});

describe("loadFunctionText gives the chat the text Ask AI gives", () => {
  const cases: { cache: unknown; failing: string[]; text: RegExp | null }[] = [
    { cache: null, failing: [], text: /^# BGL v2\.0[\s\S]*Heal/ },
    {
      cache: { bgl_text: "", pseudo_text: "p" },
      failing: [],
      text: /^# BGL v2\.0/,
    },
    {
      cache: { bgl_text: "cached bgl", pseudo_text: null },
      failing: [],
      text: /^cached bgl$/,
    },
    { cache: null, failing: ["get_function_graph"], text: null },
  ];
  it.each(cases)("cache $cache, $failing failing", async (c) => {
    answers.get_bgl_cache = c.cache;
    failing = c.failing;
    const text = await loadFunctionText("f1", "Heal");
    if (c.text === null) expect(text).toBeNull();
    else expect(text).toMatch(c.text);
  });
});
