import { describe, expect, test } from "vitest";
import { readAiBgl, toApplyGraph } from "../ai/aiBgl";
import { visibleText } from "../shared/htmlProbe";
import { highlightBgl } from "../workspace/highlight";
import { parseClipboardText } from "./clipboard";
import { renderBGL } from "./clipboardBgl";
import { editorPin, macroCopy, quotedByteEquals } from "./testEditorCopies";
import { graphToBgl } from "./graphBgl";
import { readImportBgl } from "./importBgl";
import {
  clipboardText,
  dataIn,
  dataOut,
  event,
  execIn,
  execOut,
  member,
  node,
  pin,
  printString,
  variable,
} from "./testClipboard";
import { step, stored, storedGraph, wire } from "./testGraph";

// A function as the BGL tab writes it: an execution chain and a data wire.
const shownGraph = storedGraph(
  [
    stored("Entry", "FEntry", "Heal", [
      ["out", "exec", "then"],
      ["out", "int", "Amount"],
    ]),
    step("Print"),
    stored("Add", "Op", "Add", [
      ["in", "exec", "execute"],
      ["in", "int", "A"],
    ]),
  ],
  [
    wire("Entry:then", "Print:execute"),
    wire("Print:then", "Add:execute"),
    wire("Entry:Amount", "Add:A"),
  ],
);
const copied = graphToBgl(shownGraph, "Heal");
// What selecting the tab's text gives: its arrows are drawn "→".
const selected = visibleText(highlightBgl(copied))!;

// Both readers of BGL, each giving the graph as apply_bgl_to_canvas takes it. The assistant's
// reader never keeps the text's places: its layout decides them.
const readers = [
  {
    reader: "import",
    read: (text: string) => readImportBgl(text),
    pinSeparator: "::",
    keepsPlaces: true,
  },
  {
    reader: "AI",
    read: (text: string) => {
      const { graph, unread } = readAiBgl(text);
      return { graph: toApplyGraph(graph), unread };
    },
    pinSeparator: "__",
    keepsPlaces: false,
  },
];

describe.each(readers)("the $reader reader", ({ read }) => {
  test("reads the BGL tab's text as shown with every wire of the copied text", () => {
    expect(selected).toContain("→");
    const fromCopy = read(copied);
    expect(fromCopy.graph.edges).toHaveLength(3);
    expect(fromCopy.unread).toEqual([]);
    expect(read(selected)).toEqual(fromCopy);
  });

  test.each([
    {
      name: "a link to a node the text lacks",
      line: '  out exec "then" -> Ghost_1.execute',
    },
    {
      name: "an arrow of no known form",
      line: '  out exec "then" >> A_1.execute',
    },
    { name: "a pin line without a name", line: "  in S int" },
    { name: "a line of no known form", line: "  A_1.then to B_1.execute" },
  ])("names $name by its line, and keeps the rest", ({ line }) => {
    const text = [
      "# BGL v2.0",
      "",
      '[A_1] F "A"',
      '  out exec "then"',
      line,
      '[B_1] F "B"',
      '  in exec "execute"',
    ].join("\n");
    const { unread } = read(text);
    expect(unread).toEqual([`line 5: ${line.trim()}`]);
  });
});

// A copy of nodes of every kind the clipboard writer knows, as the editor writes them.
const editorCopy = parseClipboardText(
  clipboardText(
    node(
      "K2Node_FunctionEntry",
      "Entry",
      [member("OpenDoor"), execOut("E1", "Branch B1")],
      [0, 0],
    ),
    node(
      "K2Node_IfThenElse",
      "Branch",
      [
        execIn("B1"),
        dataIn("B2", "Condition", "bool", "K2Node_PromotableOperator_0 0A13"),
        pin("B3", "then", "exec", {
          out: true,
          links: ["K2Node_MacroInstance_0 1A11"],
        }),
        pin("B4", "else", "exec", { out: true, links: ["Return FE1"] }),
      ],
      [300, 0],
    ),
    quotedByteEquals("K2Node_PromotableOperator_0", {
      a: "Get 6A1",
      result: "Branch B2",
    }),
    node(
      "K2Node_VariableGet",
      "Get",
      [variable("DoorLevel"), dataOut("6A1", "DoorLevel", "byte")],
      [-512, 160],
    ),
    macroCopy(
      `/Script/Engine.EdGraph'"/Engine/EditorBlueprintResources/StandardMacros.StandardMacros:DoOnce"'`,
      "K2Node_MacroInstance_0",
      [600, -112],
      [
        editorPin("1A11", "execute", "exec"),
        editorPin(
          "1A12",
          "Completed",
          "exec",
          'Direction="EGPD_Output",LinkedTo=(Seq 5E1,),',
        ),
      ],
    ),
    node(
      "K2Node_ExecutionSequence",
      "Seq",
      [
        execIn("5E1"),
        execOut("5E2", "Print D1", "then_0"),
        execOut("5E3", "Cast CA1", "then_1"),
      ],
      [900, 0],
    ),
    printString(
      "Print",
      [execIn("D1"), dataIn("D2", "InString", "string", "Get 6A1")],
      [1200, 0],
    ),
    node(
      "K2Node_DynamicCast",
      "Cast",
      [
        `TargetType=/Script/Engine.BlueprintGeneratedClass'"/Game/AI/BP_Guard.BP_Guard_C"'`,
        execIn("CA1"),
        execOut("CA2", "Set AB1"),
        dataIn("CA3", "Object", "object", "Bare 0B1"),
      ],
      [1200, 200],
    ),
    node(
      "K2Node_VariableSet",
      "Set",
      [
        variable("bOpen"),
        execIn("AB1"),
        dataIn("AB2", "bOpen", "bool", undefined, 'DefaultValue="true",'),
      ],
      [1500, 200],
    ),
    node(
      "K2Node_Event",
      "Ev",
      [event("ReceiveBeginPlay"), execOut("EE1")],
      [0, -300],
    ),
    node("K2Node_FunctionResult", "Return", [execIn("FE1")], [600, 200]),
    // An operator whose function is not in the copy has no name to title it by.
    node(
      "K2Node_CommutativeAssociativeBinaryOperator",
      "Bare",
      [dataOut("0B1", "ReturnValue", "int")],
      [300, 300],
    ),
  ),
);

// A stored function with names the clipboard never gives: quotes, backslashes, brackets.
const kinds = ["G", "Sv", "Br", "Seq", "Mc", "Cast", "Ev", "FResult", "Knot"];
const storedFunction = storedGraph(
  [
    stored(
      "n1",
      "FEntry",
      "Greet",
      [
        ["out", "exec", "then"],
        ["out", "string", "Who"],
      ],
      [0, 0],
    ),
    stored(
      "n2",
      "F",
      'Say "Hi"',
      [
        ["in", "exec", "execute"],
        ["in", "string", "Text"],
      ],
      [300, 0],
    ),
    stored(
      "n3",
      "F",
      "C:\\Temp\\Log [x] @ 1,2",
      [["in", "exec", "execute"]],
      [600, -40],
    ),
    stored("n4", "Op", "", [["out", "int", ""]], [300, 200]),
    ...kinds.map((kind, i) =>
      stored(
        `k${i}`,
        kind,
        `${kind} node`,
        [["in", "exec", ""]],
        [i * 100, 400],
      ),
    ),
  ],
  [
    wire("n1:then", "n2:execute"),
    wire("n1:then", "n3:execute"),
    wire("n4:", "n2:Text"),
  ],
);

const readBack = (
  { read, pinSeparator, keepsPlaces }: (typeof readers)[number],
  text: string,
) => {
  const { graph, unread } = read(text);
  const name = new Map(graph.nodes.map((n) => [n.bgl_id, n.name]));
  const end = (pinId: string) => {
    const [nodeId, pinName] = pinId.split(pinSeparator);
    return `${name.get(nodeId)}.${pinName}`;
  };
  return {
    nodes: graph.nodes.map((n) =>
      keepsPlaces ? [n.node_type, n.name, n.x, n.y] : [n.node_type, n.name],
    ),
    wires: graph.edges
      .map((e) => `${end(e.from_bgl_id)} > ${end(e.to_bgl_id)}`)
      .sort(),
    // A pin written once per wire is still one pin.
    pinsTwice: graph.nodes.flatMap((n) =>
      n.pins
        .filter((p, i) => n.pins.findIndex((q) => q.name === p.name) < i)
        .map((p) => `${n.name}.${p.name}`),
    ),
    unread,
  };
};

describe.each(readers)(
  "BGL as the page writes it reads back whole in the $reader reader",
  (reader) => {
    test.each([
      {
        writer: "renderBGL",
        text: renderBGL(editorCopy.nodes, editorCopy.edges),
        nodes: [
          ["Ev", "Receive Begin Play", 0, -300],
          ["Mc", "Do Once", 600, -112],
          ["FEntry", "Open Door", 0, 0],
          ["Br", "Branch", 300, 0],
          ["Seq", "Sequence", 900, 0],
          ["F", "Print String", 1200, 0],
          ["Op", "Equal Equal Byte Byte", -256, 128],
          ["G", "Get DoorLevel", -512, 160],
          ["FResult", "Return Node", 600, 200],
          ["Cast", "Cast To BP_Guard", 1200, 200],
          ["Sv", "Set bOpen", 1500, 200],
          ["Op", "Commutative Associative Binary Operator", 300, 300],
        ],
        wires: [
          "Branch.else > Return Node.execute",
          "Branch.then > Do Once.execute",
          "Cast To BP_Guard.then > Set bOpen.execute",
          "Commutative Associative Binary Operator.ReturnValue > Cast To BP_Guard.Object",
          "Do Once.Completed > Sequence.execute",
          "Equal Equal Byte Byte.ReturnValue > Branch.Condition",
          "Get DoorLevel.DoorLevel > Equal Equal Byte Byte.A",
          "Get DoorLevel.DoorLevel > Print String.InString",
          "Open Door.then > Branch.execute",
          "Sequence.then 0 > Print String.execute",
          "Sequence.then 1 > Cast To BP_Guard.execute",
        ],
      },
      {
        writer: "graphToBgl",
        text: graphToBgl(storedFunction, "Greeter"),
        nodes: [
          ["FEntry", "Greet", 0, 0],
          ["F", 'Say "Hi"', 300, 0],
          ["F", "C:\\Temp\\Log [x] @ 1,2", 600, -40],
          ["Op", "Greeter", 300, 200],
          ...kinds.map((kind, i) => [kind, `${kind} node`, i * 100, 400]),
        ],
        wires: [
          "Greet.then > C:\\Temp\\Log [x] @ 1,2.execute",
          'Greet.then > Say "Hi".execute',
          'Greeter.ReturnValue > Say "Hi".Text',
        ],
      },
    ])("$writer: every node with its title, every wire", (row) => {
      expect(readBack(reader, row.text)).toEqual({
        nodes: reader.keepsPlaces
          ? row.nodes
          : row.nodes.map((n) => n.slice(0, 2)),
        wires: row.wires,
        pinsTwice: [],
        unread: [],
      });
    });

    // Titles as earlier writers put them, kept in the BGL cache of functions imported then.
    test.each([
      {
        title: "a macro title with the path's quotes",
        line: `[StandardMacrosDoOnce_1] Mc "Standard Macros:Do Once\"'" @ -416,-112`,
        node: ["Mc", `Standard Macros:Do Once"'`, -416, -112],
      },
      {
        title: "an empty title",
        line: '[Op_1] Op "" @ -256,128',
        node: ["Op", "", -256, 128],
      },
    ])("the earlier writer's $title reads back whole", ({ line, node }) => {
      const text = ["# BGL v2.0", "", line, '  in exec "execute"'].join("\n");
      expect(readBack(reader, text)).toMatchObject({
        nodes: [reader.keepsPlaces ? node : node.slice(0, 2)],
        unread: [],
      });
    });
  },
);

describe("BGL as the page writes it reads back at its places", () => {
  const readBackImport = (text: string) => readBack(readers[0], text);

  test("a title the editor breaks over lines reads back on one", () => {
    const graph = storedGraph([
      stored("n1", "F", "Get Actor Location\nTarget is Actor", [], [32, 64]),
    ]);
    expect(readBackImport(graphToBgl(graph, "F"))).toEqual({
      nodes: [["F", "Get Actor Location Target is Actor", 32, 64]],
      wires: [],
      pinsTwice: [],
      unread: [],
    });
  });

  test.each([
    ["no name", "[Op_1] Op @ 0,0"],
    ["a place that is not two numbers", '[Op_1] Op "Add" @ 0,1,2'],
    ["words after the name", '[Op_1] Op "Add" at 0,0'],
  ])(
    "a node line with %s is named, and its pins land nowhere else",
    (_, line) => {
      const text = [
        '[Print_1] F "Print" @ 0,0',
        '  in exec "execute"',
        line,
        '  out S int "ReturnValue" -> Print_1.In',
      ].join("\n");
      const { graph, unread } = readImportBgl(text);
      expect(graph.nodes.map((n) => [n.name, n.pins.length])).toEqual([
        ["Print", 1],
      ]);
      expect(unread).toEqual([
        `line 3: ${line}`,
        'line 4: out S int "ReturnValue" -> Print_1.In',
      ]);
    },
  );
});
