import { describe, expect, test } from "vitest";
import {
  BORDER,
  GAP,
  PAD_X,
  CARD_MAX_WIDTH,
  CARD_MIN_WIDTH,
  HANDLE_SIZE,
  SLANT_LEFT,
  SLANT_RIGHT,
  cardLayout,
  cutTitle,
  pinRowTitle,
} from "./cardLayout";
import { graphBounds } from "./bounds";
import { textWidth } from "./cardText";
import { storedNodeToFlow } from "./flowNodes";
import type { CanvasNodeData, CanvasPin } from "./types";

const pin = (id: string, label: string, type = "float"): CanvasPin => ({
  id,
  label,
  type,
  connected: false,
});

const card = (
  label: string,
  inputs: CanvasPin[] = [],
  outputs: CanvasPin[] = [],
): CanvasNodeData => ({
  label,
  nodeType: "function",
  isPure: false,
  inputs,
  outputs,
});

const LONG = "Very".repeat(500);

describe("card width", () => {
  test.each([
    ["a short title", card("Add"), CARD_MIN_WIDTH],
    ["a 2,000-character title", card(LONG), CARD_MAX_WIDTH],
    [
      "long labels on both sides",
      card("Add", [pin("a", LONG)], [pin("b", LONG)]),
      CARD_MAX_WIDTH,
    ],
  ])("%s", (_, data, width) => {
    expect(cardLayout(data).width).toBe(width);
  });

  test("a title between the limits widens the card past the minimum", () => {
    const width = cardLayout(card("Get Player Controller From Index")).width;
    expect(width).toBeGreaterThan(CARD_MIN_WIDTH);
    expect(width).toBeLessThan(CARD_MAX_WIDTH);
  });

  test("a row wider than the widest card gives up room on each side in proportion to its need", () => {
    const layout = cardLayout(
      card("A", [pin("a", LONG)], [pin("b", "Result")]),
    );
    const [row] = layout.rows;
    expect(row.input + row.output).toBeLessThanOrEqual(
      layout.width - 2 * BORDER,
    );
    expect(row.output).toBeGreaterThan(0);
    expect(row.input).toBeGreaterThan(row.output);
  });
});

// An engine call: long names on both sides, more outputs than inputs.
describe("rows of a card narrower than the widest card", () => {
  const inputs = [
    {
      ...pin("i0", "Trace Channel Object Types"),
      defaultValue: "ECC_WorldStatic",
    },
    { ...pin("i1", "Draw Debug Type"), defaultValue: "None" },
  ];
  const outputs = [
    pin("o0", "Out Hit Blocking Hit", "bool"),
    pin("o1", "Out Hit Initial Overlap", "bool"),
    pin("o2", "Out Hit Impact Point Location", "vector"),
  ];
  const layout = cardLayout(card("Line Trace For Objects", inputs, outputs));

  test("the card is as wide as its widest row, and no side of a row is cut", () => {
    expect(layout.width).toBeLessThan(CARD_MAX_WIDTH);
    const inner = layout.width - 2 * BORDER;
    layout.rows.forEach((room, i) => {
      if (inputs[i])
        expect(pinRowTitle(inputs[i], true, room.input)).toBeUndefined();
      expect(pinRowTitle(outputs[i], false, room.output)).toBeUndefined();
      expect(room.input + room.output).toBeLessThanOrEqual(inner);
    });
  });

  test("a row with an output only gives it the whole width", () => {
    expect(layout.rows[2]).toEqual({
      input: 0,
      output: layout.width - 2 * BORDER,
    });
  });
});

// A side a fraction of a pixel narrower than its label cut it to "Amou…"; a default, drawn
// slanted, needs room for its glyphs' lean besides.
test.each([
  ["an input", pin("p", "Amount"), true],
  [
    "an input with a default",
    { ...pin("p", "Condition"), defaultValue: "0" },
    true,
  ],
  ["an output", pin("p", "ReturnValue"), false],
  ["an execution output", pin("p", "False", "exec"), false],
])("%s has room for its whole label", (_, p, input) => {
  const layout = input
    ? cardLayout(card("Fn", [p]))
    : cardLayout(card("Fn", [], [p]));
  const room = input ? layout.rows[0].input : layout.rows[0].output;
  const icon = p.type === "exec" ? 8 : 10;
  const texts = [p.label, p.defaultValue ?? (input ? "0" : "")];
  const slant = p.defaultValue ? SLANT_LEFT + SLANT_RIGHT : 0;
  const drawn = texts
    .filter((t) => t)
    .reduce((w, t) => w + GAP + textWidth(t), 2 * PAD_X + icon + slant);
  expect(room).toBeGreaterThanOrEqual(drawn);
  expect(pinRowTitle(p, input, room)).toBeUndefined();
});

describe("tooltips of cut texts", () => {
  test("a title that the header cuts keeps its full text; one that fits has none", () => {
    const long = cardLayout(card(LONG));
    expect(cutTitle(LONG, long.labelWidth)).toBe(LONG);
    const short = cardLayout(card("Branch"));
    expect(cutTitle("Branch", short.labelWidth)).toBeUndefined();
  });

  test("a pin row that its column cuts has its label as tooltip", () => {
    const long = pin("a", LONG);
    const layout = cardLayout(card("A", [long, pin("b", "X")]));
    expect(pinRowTitle(long, true, layout.rows[0].input)).toBe(LONG);
    expect(
      pinRowTitle(pin("b", "X"), true, layout.rows[1].input),
    ).toBeUndefined();
  });
});

describe("declared handles", () => {
  test("inputs on the left edge, outputs on the right, one row apart, in pin order", () => {
    const data = card(
      "A",
      [pin("i0", "exec", "exec"), pin("i1", "Value")],
      [pin("o0", "then", "exec")],
    );
    const layout = cardLayout(data);
    const [i0, i1, o0] = layout.handles;
    expect([i0.id, i0.type, i1.id, o0.id, o0.type]).toEqual([
      "i0",
      "target",
      "i1",
      "o0",
      "source",
    ]);
    expect(i0.x + HANDLE_SIZE / 2).toBe(BORDER);
    expect(o0.x + HANDLE_SIZE / 2).toBe(layout.width - BORDER);
    expect(i1.y - i0.y).toBe(20);
    expect(o0.y).toBe(i0.y);
    expect(i1.y + HANDLE_SIZE).toBeLessThan(layout.height);
  });

  test("the placeholder's execution output counts as a row", () => {
    const layout = cardLayout({ ...card("Fn"), execOut: true });
    expect(layout.handles.map((h) => [h.id, h.type])).toEqual([
      ["exec-out", "source"],
    ]);
  });
});

test("the first view's bounds take a wide card's full drawn width", () => {
  const node = storedNodeToFlow(
    {
      id: "n",
      node_type: "F",
      name: LONG,
      x: 1000,
      y: 0,
      extra: null,
      pins: [],
    },
    new Set(),
    new Map(),
  );
  expect(node.width).toBe(CARD_MAX_WIDTH);
  expect(node.measured).toEqual({ width: node.width, height: node.height });
  expect(graphBounds([node])).toEqual({
    x: 1000,
    y: 0,
    width: CARD_MAX_WIDTH,
    height: node.height,
  });
});
