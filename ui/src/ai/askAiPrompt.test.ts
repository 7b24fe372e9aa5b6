import { describe, expect, it } from "vitest";
import { storedGraph, stored } from "../bgl/testGraph";
import type { Blueprint, BpFunction } from "../types/catalog";
import type { Variable } from "../types/graph";
import { functionTexts } from "./askAiContext";
import {
  buildAskPrompt,
  EMPTY_ASK_CONTEXT,
  widgetTreeText,
  type AskContext,
  type AskSwitches,
  type AskTarget,
} from "./askAiPrompt";

const blueprint = (id: string, name: string) =>
  ({ id, name }) as unknown as Blueprint;
const fn = (id: string, bp: string, name: string, archived = false) =>
  ({ id, blueprint_id: bp, name, archived }) as unknown as BpFunction;
const variable = (name: string, type: string, def: string | null) =>
  ({ name, var_type: type, default_value: def }) as unknown as Variable;

const ON: AskSwitches = {
  pseudocode: true,
  bgl: true,
  variables: true,
  designer: true,
};
const FULL: AskContext = {
  pseudocode: "fn Heal()",
  bgl: "# BGL v2.0",
  variables: [variable("Health", "float", "100"), variable("Tag", "name", "")],
  widgetTree: "CanvasPanel Root",
};
const HEAL: AskTarget = {
  kind: "function",
  id: "f1",
  name: "Heal",
  blueprintId: "b1",
  blueprintName: "BP_Old",
};
const DOOR: AskTarget = { kind: "blueprint", id: "b1", name: "BP_Door" };
const BLUEPRINTS = [blueprint("b1", "BP_Door")];
const FUNCTIONS = [
  fn("f1", "b1", "Heal"),
  fn("f2", "b1", "Old", true),
  fn("f3", "b2", "Elsewhere"),
  fn("f4", "b1", "Open"),
];

describe("buildAskPrompt", () => {
  const cases: {
    name: string;
    target: AskTarget;
    context: AskContext;
    switches?: Partial<AskSwitches>;
    question?: string;
    blueprints?: Blueprint[];
    lines: string[];
  }[] = [
    {
      name: "a function with every piece switched on",
      target: HEAL,
      context: FULL,
      question: "  Why?  ",
      lines: [
        "Blueprint: BP_Door",
        "Function: Heal",
        "",
        "--- Pseudocode ---",
        "fn Heal()",
        "",
        "--- BGL ---",
        "# BGL v2.0",
        "",
        "--- Variables ---",
        "Health: float = 100",
        "Tag: name",
        "",
        "--- Widget Tree (Designer) ---",
        "CanvasPanel Root",
        "",
        "--- Question ---",
        "Why?",
      ],
    },
    {
      name: "a function with nothing loaded and a blank question: the two header lines",
      target: HEAL,
      context: EMPTY_ASK_CONTEXT,
      question: "   ",
      blueprints: [],
      lines: ["Blueprint: BP_Old", "Function: Heal"],
    },
    {
      name: "switched-off pieces stay out",
      target: HEAL,
      context: FULL,
      switches: { pseudocode: false, variables: false, designer: false },
      lines: [
        "Blueprint: BP_Door",
        "Function: Heal",
        "",
        "--- BGL ---",
        "# BGL v2.0",
      ],
    },
    {
      name: "a Blueprint lists its functions that are not archived, and no function texts",
      target: DOOR,
      context: { ...FULL, widgetTree: null, variables: [] },
      lines: ["Blueprint: BP_Door", "Functions: Heal, Open"],
    },
    {
      name: "a Blueprint without functions",
      target: { kind: "blueprint", id: "b9", name: "BP_Empty" },
      context: { ...EMPTY_ASK_CONTEXT, widgetTree: "Button Go" },
      lines: [
        "Blueprint: BP_Empty",
        "",
        "--- Widget Tree (Designer) ---",
        "Button Go",
      ],
    },
  ];
  it.each(cases)(
    "$name",
    ({ target, context, switches, question, blueprints, lines }) => {
      expect(
        buildAskPrompt(
          target,
          context,
          { ...ON, ...switches },
          question ?? "",
          FUNCTIONS,
          blueprints ?? BLUEPRINTS,
        ),
      ).toBe(lines.join("\n"));
    },
  );
});

describe("widgetTreeText", () => {
  it("indents children under their parents", () => {
    const tree = [
      {
        type: "CanvasPanel",
        name: "Root",
        children: [
          {
            type: "VerticalBox",
            name: "Column",
            children: [{ type: "Button", name: "Go" }],
          },
          { type: "Image", name: "Logo" },
        ],
      },
      { type: "Overlay", name: "Extra" },
    ];
    expect(widgetTreeText(JSON.stringify(tree))).toBe(
      [
        "CanvasPanel Root",
        "  VerticalBox Column",
        "    Button Go",
        "  Image Logo",
        "Overlay Extra",
      ].join("\n"),
    );
  });
});

describe("functionTexts", () => {
  const graph = storedGraph([
    stored("e", "FEntry", "Heal", [["out", "exec", "then"]]),
  ]);
  const cases: {
    name: string;
    raw: string | null;
    nodes: boolean;
    cache: { bgl_text: string; pseudo_text: string | null } | null;
    pseudo: RegExp | null;
    bgl: RegExp | null;
  }[] = [
    {
      name: "nothing stored",
      raw: null,
      nodes: false,
      cache: null,
      pseudo: null,
      bgl: null,
    },
    {
      name: "only the cache",
      raw: null,
      nodes: false,
      cache: { bgl_text: "", pseudo_text: "cached pseudo" },
      pseudo: /^cached pseudo$/,
      bgl: null,
    },
    {
      name: "cached BGL wins over the graph; the graph's pseudocode over the cache",
      raw: null,
      nodes: true,
      cache: { bgl_text: "cached bgl", pseudo_text: "cached pseudo" },
      pseudo: /Heal/,
      bgl: /^cached bgl$/,
    },
    {
      name: "an emptied cache gives BGL from the graph",
      raw: null,
      nodes: true,
      cache: { bgl_text: "", pseudo_text: null },
      pseudo: /Heal/,
      bgl: /^# BGL v2\.0/,
    },
  ];
  it.each(cases)("$name", ({ raw, nodes, cache, pseudo, bgl }) => {
    const texts = functionTexts(
      { ...(nodes ? graph : storedGraph([])), raw_content: raw },
      cache,
      "Heal",
    );
    if (pseudo) expect(texts.pseudocode).toMatch(pseudo);
    else expect(texts.pseudocode).toBeNull();
    if (bgl) expect(texts.bgl).toMatch(bgl);
    else expect(texts.bgl).toBeNull();
  });
});
