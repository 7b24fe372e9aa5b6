import { describe, expect, test } from "vitest";
import { parseClipboardText } from "./clipboard";
import { renderBGL } from "./clipboardBgl";
import { graphToBgl } from "./graphBgl";
import { parseImportBgl } from "./importBgl";
import {
  clipboardText,
  dataIn,
  event,
  execIn,
  execOut,
  node,
  pin,
  printString,
  variable,
} from "./testClipboard";
import { step, stored, storedGraph, wire } from "./testGraph";

const positions = (text: string) =>
  Object.fromEntries(
    parseImportBgl(text).nodes.map((n) => [n.bgl_id, [n.x, n.y]]),
  );
const links = (text: string) =>
  parseImportBgl(text).edges.map((e) => `${e.from_bgl_id} > ${e.to_bgl_id}`);

describe("parseImportBgl", () => {
  test("nodes, pins, defaults and both link forms", () => {
    const text = [
      "# BGL v1.0",
      '  out exec "stray"',
      '  [Entry_1]  FEntry   "Heal" ',
      '  out exec "then" -> Print_1.execute',
      '  out exec "then" -> Print_1.execute',
      '  out S float "Amount"',
      "",
      '[Print_1] F "Print String"',
      '  in  exec "execute"',
      '  in  S string "In String" <- Entry_1.Amount',
      '  in  int "Count" =  7 ',
      '  in  A MyStruct "Items" =',
      '  in  S int "Broken" -> Missing_1.execute',
      '  in  S int "Bad" <- Entry_1.Nope',
      "  in S int",
    ].join("\r\n");
    expect(parseImportBgl(text)).toEqual({
      nodes: [
        {
          bgl_id: "Entry_1",
          node_type: "FEntry",
          name: "Heal",
          x: 0,
          y: 250,
          pins: [
            {
              bgl_id: "Entry_1::then",
              name: "then",
              direction: "output",
              pin_type: "exec",
              container: "S",
              default_value: null,
            },
            {
              bgl_id: "Entry_1::Amount",
              name: "Amount",
              direction: "output",
              pin_type: "float",
              container: "S",
              default_value: null,
            },
          ],
        },
        {
          bgl_id: "Print_1",
          node_type: "F",
          name: "Print String",
          x: 300,
          y: 250,
          pins: [
            {
              bgl_id: "Print_1::execute",
              name: "execute",
              direction: "input",
              pin_type: "exec",
              container: "S",
              default_value: null,
            },
            {
              bgl_id: "Print_1::In String",
              name: "In String",
              direction: "input",
              pin_type: "string",
              container: "S",
              default_value: null,
            },
            {
              bgl_id: "Print_1::Count",
              name: "Count",
              direction: "input",
              pin_type: "int",
              container: "S",
              default_value: "7",
            },
            {
              bgl_id: "Print_1::Items",
              name: "Items",
              direction: "input",
              pin_type: "MyStruct",
              container: "A",
              default_value: "",
            },
            {
              bgl_id: "Print_1::Broken",
              name: "Broken",
              direction: "input",
              pin_type: "int",
              container: "S",
              default_value: null,
            },
            {
              bgl_id: "Print_1::Bad",
              name: "Bad",
              direction: "input",
              pin_type: "int",
              container: "S",
              default_value: null,
            },
          ],
        },
      ],
      edges: [
        { from_bgl_id: "Entry_1::then", to_bgl_id: "Print_1::execute" },
        { from_bgl_id: "Entry_1::Amount", to_bgl_id: "Print_1::In String" },
        // The source pin is not looked up, only the target.
        { from_bgl_id: "Entry_1::Nope", to_bgl_id: "Print_1::Bad" },
      ],
    });
  });

  test("a reference default links when it names a pin of the text, leaves no value when its node lacks the pin, else stays a default", () => {
    const text = [
      '[GetHealth_1] G "Health"',
      '  out S int "Health"',
      '[Print_1] F "Print"',
      '  in S int "A" = GetHealth_1.Health',
      '  in S int "B" = GetHealth_1.Armor',
      '  in S int "C" = Other.Health',
    ].join("\n");
    const graph = parseImportBgl(text);
    expect(graph.edges).toEqual([
      { from_bgl_id: "GetHealth_1::Health", to_bgl_id: "Print_1::A" },
    ]);
    expect(graph.nodes[1].pins.map((p) => p.default_value)).toEqual([
      null,
      null,
      "Other.Health",
    ]);
  });

  test("a repeated node id starts a fresh pin map and both nodes stay", () => {
    const text = [
      '[A] F "First"',
      '  in S int "X"',
      '[A] F "Second"',
      '  in S int "X"',
      '  in S int "X" <- B.Y',
    ].join("\n");
    const graph = parseImportBgl(text);
    expect(graph.nodes.map((n) => [n.name, n.pins.length])).toEqual([
      ["First", 1],
      ["Second", 1],
    ]);
    expect(links(text)).toEqual(["B::Y > A::X"]);
  });

  test("two execution targets on one line connect both", () => {
    const graph = storedGraph(
      [
        stored("S", "F", "Start", [["out", "exec", "then"]]),
        step("A"),
        step("B"),
      ],
      [wire("S:then", "A:execute"), wire("S:then", "B:execute")],
    );
    expect(links(graphToBgl(graph, "F"))).toEqual([
      "Start_1::then > A_1::execute",
      "Start_1::then > B_1::execute",
    ]);
  });

  test("without positions the execution chain is laid out in a row with pure nodes above", () => {
    const text = [
      '[E] FEntry "Go"',
      '  out exec "then" -> A.execute',
      '[P2] F "Pure Two"',
      '  out S int "V" -> P1.In',
      '[A] F "Step"',
      '  in exec "execute"',
      '  out exec "then" -> B.execute',
      '[P1] F "Pure One"',
      '  in S int "In"',
      '  out S int "V" -> B.X',
      '[B] F "Step"',
      '  in exec "execute"',
      '  in S int "X"',
      '[C] F "Loose"',
      '  in exec "execute"',
      '[Q] F "Unused pure"',
      '  out S int "V"',
    ].join("\n");
    expect(positions(text)).toEqual({
      E: [0, 250],
      A: [300, 250],
      B: [600, 250],
      C: [900, 250],
      P1: [580, 170],
      // P2 takes P1's place before P1 has moved.
      P2: [-20, -80],
      Q: [-20, 170],
    });
  });

  test("a next node is also found through a link into execute from any execution output", () => {
    const text = [
      '[E] FEntry "Go"',
      '  out exec "Done" -> A.execute',
      '[A] F "Step"',
      '  in exec "execute"',
      '[B] F "Later"',
      '  in exec "execute"',
    ].join("\n");
    expect(positions(text)).toEqual({
      E: [0, 250],
      A: [300, 250],
      B: [600, 250],
    });
  });

  test("positions given on some nodes are kept and the others stay at the origin", () => {
    const text = [
      '[A] F "One" @ 10.5, -20',
      '[B] F "Two"',
      '[C] F "Three"@-3,4',
    ].join("\n");
    expect(positions(text)).toEqual({ A: [10.5, -20], B: [0, 0], C: [-3, 4] });
  });
});

test("clipboard text written by renderBGL reads back with the same nodes and each link once", () => {
  const graph = parseClipboardText(
    clipboardText(
      node(
        "K2Node_Event",
        "Ev",
        [event("ReceiveBeginPlay"), execOut("E1", "Call B1")],
        [0, 0],
      ),
      printString(
        "Call",
        [
          pin("B1", "execute", "exec", { links: ["Ev E1"] }),
          execOut("B2", "Set C1"),
          dataIn("B3", "InString", "string", "Get D1"),
        ],
        [300, 0],
      ),
      node(
        "K2Node_VariableSet",
        "Set",
        [
          variable("Health"),
          execIn("C1"),
          dataIn("C2", "Health", "int", "Get D1", 'DefaultValue="3",'),
        ],
        [600, 0],
      ),
      node(
        "K2Node_VariableGet",
        "Get",
        [
          variable("Health"),
          pin("D1", "Health", "int", {
            out: true,
            links: ["Call B3", "Set C2"],
          }),
        ],
        [300, 200],
      ),
    ),
  );
  const parsed = parseImportBgl(renderBGL(graph.nodes, graph.edges));

  expect(
    parsed.nodes.map((n) => [n.node_type, n.name, n.x, n.y, n.pins.length]),
  ).toEqual(
    graph.nodes.map((n) => [
      expect.any(String),
      n.displayName,
      n.x,
      n.y,
      n.pins.length,
    ]),
  );
  const name = new Map(parsed.nodes.map((n) => [n.bgl_id, n.name]));
  const readable = (pinId: string) => {
    const [nodeId, pinName] = pinId.split("::");
    return `${name.get(nodeId)}.${pinName}`;
  };
  expect(
    parsed.edges.map(
      (e) => `${readable(e.from_bgl_id)} > ${readable(e.to_bgl_id)}`,
    ),
  ).toEqual([
    "Receive Begin Play.then > Print String.execute",
    "Print String.then > Set Health.execute",
    "Get Health.Health > Print String.InString",
    "Get Health.Health > Set Health.Health",
  ]);
});
