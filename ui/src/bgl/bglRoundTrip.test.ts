// A function written as BGL and read back unchanged, by "Import BGL" or by the assistant's "Apply
// to Canvas", is stored as the same graph: every default byte for byte, every wire on its own pin,
// nothing made up. Both paths run as the page runs them, up to the command that stores the graph.

import { beforeEach, describe, expect, test, vi } from "vitest";
import type { ApplyNode } from "../types/graph";
import type { ApplyGraph } from "./types";
import { graphToBgl } from "./graphBgl";
import { docCopies, LONG_STRING } from "./testDocCopies";
import { stored, storedGraph, wire } from "./testGraph";

const stores: ApplyGraph[] = [];
const invoke = vi.fn(
  async (name: string, args: Record<string, unknown> = {}) => {
    switch (name) {
      case "create_function":
        return { id: "fn", name: "Copied", blueprint_id: "bp" };
      case "apply_bgl_to_canvas": {
        const { nodes, edges } = args.input as ApplyGraph;
        stores.push({ nodes, edges });
        return null;
      }
      default:
        throw `unexpected ${name}`;
    }
  },
);
vi.mock("../api/bridge", () => ({
  invoke,
  listen: vi.fn(),
  insideProgramWindow: () => true,
}));
vi.mock("../export/autoExport", () => ({ triggerAutoExport: vi.fn() }));
vi.mock("../sidebar/catalogLoads", () => ({
  reloadFunctionsBeside: async () => {},
}));
// The apply tells the canvas to reload through a window event.
vi.stubGlobal("window", new EventTarget());

const { importFunction } = await import("../import/importFunction");
const { planImport } = await import("../import/importText");
const { applyAiBgl } = await import("../ai/chatApply");

beforeEach(() => {
  stores.length = 0;
});

/** What a path stored, and what it said of the text beside it ("" when nothing). */
interface Stored {
  graph: ApplyGraph;
  said: string;
}

const paths: { path: string; run: (bgl: string) => Promise<Stored> }[] = [
  {
    path: "Import BGL",
    run: async (bgl) => {
      const { note } = await importFunction("bp", "Copied", bgl);
      return { graph: stores[0], said: note };
    },
  },
  {
    path: "the assistant's Apply to Canvas",
    run: async (bgl) => {
      const said: string[] = [];
      await applyAiBgl(bgl, "fn", {
        append: (content) => said.push(content.text),
      });
      const graph = stores[0];
      const applied = `✓ Applied ${graph?.nodes.length} nodes to canvas.`;
      return { graph, said: said.filter((s) => s !== applied).join("\n") };
    },
  },
];

// BGL's type word for the editor's float.
const typeWord = (type: string) => (type === "float" ? "real" : type);

/** A graph as the user sees it: nodes in `order`, pins with their defaults, wires by pin. */
function seen(graph: ApplyGraph, order: ApplyNode[] = graph.nodes) {
  const pinAt = new Map<string, string>();
  order.forEach((node, i) =>
    node.pins.forEach((pin, k) =>
      pinAt.set(
        pin.bgl_id,
        `${i}:${k} ${node.name}.${JSON.stringify(pin.name)}`,
      ),
    ),
  );
  return {
    nodes: order.map((node) => ({
      node: `${node.node_type} ${node.name}`,
      pins: node.pins.map((pin) => [
        pin.direction,
        pin.container,
        typeWord(pin.pin_type),
        pin.name,
        pin.default_value,
      ]),
    })),
    wires: graph.edges
      .map((e) => `${pinAt.get(e.from_bgl_id)} > ${pinAt.get(e.to_bgl_id)}`)
      .sort(),
  };
}

describe.each(docCopies)("$copy, as the BGL tab writes it,", ({ text }) => {
  // The graph the editor's copy itself is stored as, and the BGL text the tab shows for it.
  const copy = planImport(text)!;
  // BGL writes nodes in the order of their places.
  const byPlace = [...copy.nodes].sort((a, b) => a.y - b.y || a.x - b.x);

  test.each(paths)(
    "read back by $path is the copy's graph",
    async ({ run }) => {
      const { graph, said } = await run(copy.bglText);
      expect(seen(graph)).toEqual(seen(copy, byPlace));
      expect(said).toBe("");
    },
  );
});

// A stored function with the same values, as the text views write it when it has no editor copy.
const storedFunction = storedGraph(
  [
    stored(
      "n1",
      "FEntry",
      "Connect",
      [
        ["out", "exec", "then"],
        ["out", "int", "Count"],
      ],
      [0, 0],
    ),
    stored(
      "n2",
      "F",
      "Create OSC Client",
      [
        ["in", "exec", "execute"],
        ["in", "string", "SendIPAddress", "123.456.0.0"],
        ["in", "real", "Duration", "0.016667"],
        ["in", "string", "Note", LONG_STRING],
        ["in", "string", "Prefix", "Address: "],
        ["in", "string", "Lines", "First line\nSecond line"],
        ["in", "string", "Quoted", '"Quoted" at the start'],
        ["in", "string", "Looks like a wire", "Connect_1.Count"],
        ["in", "string", "Empty", ""],
        ["in", "string", "Unset"],
      ],
      [300, 0],
    ),
    stored(
      "n3",
      "Mc",
      "Increment Int",
      [
        ["in", "int", " "],
        ["out", "int", "  "],
      ],
      [300, 200],
    ),
    stored(
      "n4",
      "F",
      "Print",
      [
        ["in", "int", " "],
        ["in", "int", "  "],
      ],
      [600, 200],
    ),
  ],
  [
    wire("n1:then", "n2:execute"),
    wire("n1:Count", "n3: "),
    wire("n3:  ", "n4: "),
    wire("n1:Count", "n4:  "),
  ],
);

describe("a stored function, as the text views write it,", () => {
  const byId = new Map(
    storedFunction.nodes.flatMap((n) => n.pins.map((p) => [p.id, p])),
  );
  const source = {
    pins: storedFunction.nodes.map((n) =>
      n.pins.map((p) => [p.direction, p.name, p.default_value]),
    ),
    wires: storedFunction.edges
      .map(
        (e) =>
          `${e.from_node}.${JSON.stringify(byId.get(e.from_pin)!.name)} > ${e.to_node}.${JSON.stringify(byId.get(e.to_pin)!.name)}`,
      )
      .sort(),
  };

  test.each(paths)("read back by $path is the same graph", async ({ run }) => {
    const { graph, said } = await run(graphToBgl(storedFunction, "Connect"));
    const nodeOf = new Map(
      graph.nodes.flatMap((n, i) =>
        n.pins.map((p) => [p.bgl_id, `n${i + 1}.${JSON.stringify(p.name)}`]),
      ),
    );
    expect({
      pins: graph.nodes.map((n) =>
        n.pins.map((p) => [p.direction, p.name, p.default_value]),
      ),
      wires: graph.edges
        .map((e) => `${nodeOf.get(e.from_bgl_id)} > ${nodeOf.get(e.to_bgl_id)}`)
        .sort(),
    }).toEqual(source);
    expect(said).toBe("");
  });
});

describe("a default that names a pin", () => {
  const text = [
    "# BGL v2.0",
    "",
    '[GetHealth_1] G "Get Health"',
    '  out S int "Health"',
    '[Print_1] F "Print"',
    '  in exec "execute"',
    '  in S int "Wired" = GetHealth_1.Health',
    '  in S int "Missing" = GetHealth_1.Armor',
    '  in S string "Quoted" = "GetHealth_1.Health"',
    '  in S string "File" = Saves_1.sav',
  ].join("\n");

  test.each(paths)(
    "is a wire in $path when it names a pin of the text, and never a value made up",
    async ({ run }) => {
      const { graph, said } = await run(text);
      expect(seen(graph)).toMatchObject({
        nodes: [
          { node: "G Get Health" },
          {
            pins: [
              ["input", "S", "exec", "execute", null],
              ["input", "S", "int", "Wired", null],
              ["input", "S", "int", "Missing", null],
              ["input", "S", "string", "Quoted", "GetHealth_1.Health"],
              ["input", "S", "string", "File", "Saves_1.sav"],
            ],
          },
        ],
        wires: ['0:0 Get Health."Health" > 1:1 Print."Wired"'],
      });
      expect(said).toContain('line 8: in S int "Missing" = GetHealth_1.Armor');
    },
  );
});

// BGL as the writers wrote it before: values rounded and cut, second pins of one name counted,
// execution targets listed on one line, the tab's arrows, a default right after "=".
const earlierText = [
  "# BGL v2.0",
  "",
  '[Load_1] F "Load" @ 0,0',
  '  out exec "Error" → Print_1.execute, -> Log_1.execute',
  '  out S int "Error" #2 -> Print_1.Text #2',
  "",
  '[Print_1] F "Print" @ 300,0',
  '  in exec "execute"',
  '  in S string "Text" = 0.12,1.5',
  '  in S int "Text" #2',
  `  in S string "Long" = ${"x".repeat(50)}…`,
  '  in  S real "Delay" =2.5',
  '  in S string "Path" = C:\\Temp\\new',
  "",
  '[Log_1] F "Log" @ 600,0',
  '  in exec "execute"',
].join("\n");

test.each(paths)(
  "BGL written before reads in $path as it did",
  async ({ run }) => {
    const { graph, said } = await run(earlierText);
    expect(seen(graph)).toEqual({
      nodes: [
        {
          node: "F Load",
          pins: [
            ["output", "S", "exec", "Error", null],
            ["output", "S", "int", "Error", null],
          ],
        },
        {
          node: "F Print",
          pins: [
            ["input", "S", "exec", "execute", null],
            ["input", "S", "string", "Text", "0.12,1.5"],
            ["input", "S", "int", "Text", null],
            ["input", "S", "string", "Long", `${"x".repeat(50)}…`],
            ["input", "S", "real", "Delay", "2.5"],
            ["input", "S", "string", "Path", "C:\\Temp\\new"],
          ],
        },
        { node: "F Log", pins: [["input", "S", "exec", "execute", null]] },
      ],
      wires: [
        '0:0 Load."Error" > 1:0 Print."execute"',
        '0:0 Load."Error" > 2:0 Log."execute"',
        '0:1 Load."Error" > 1:2 Print."Text"',
      ],
    });
    expect(said).toBe("");
  },
);
