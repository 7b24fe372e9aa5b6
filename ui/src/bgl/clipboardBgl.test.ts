import { describe, expect, test } from "vitest";
import { parseClipboardText } from "./clipboard";
import { clipboardGraphToApply, importTypeOfNodeClass } from "./clipboardApply";
import { bglTypeOfNodeClass, renderBGL } from "./clipboardBgl";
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
} from "./testClipboard";

const render = (...nodes: string[]) => {
  const graph = parseClipboardText(clipboardText(...nodes));
  return renderBGL(graph.nodes, graph.edges);
};

const getHealth = (position: [number, number] = [0, 0]) =>
  node(
    "K2Node_CallFunction",
    "Get",
    [member("GetHealth"), pin("A1", "ReturnValue", "float", { out: true })],
    position,
  );

/** A reroute node: input 1A fed from `from`, output 1B. */
const knot = (
  name: string,
  category: string,
  from?: string,
  position: [number, number] = [0, 0],
) =>
  node(
    "K2Node_Knot",
    name,
    [
      dataIn("1A", "InputPin", category, from),
      dataOut("1B", "OutputPin", category),
    ],
    position,
  );

describe("renderBGL", () => {
  test("a graph without nodes", () => {
    expect(renderBGL([], [])).toBe("# BGL v2.0\n\n# (empty graph)");
  });

  test("order, ids, types, labels, defaults and connections", () => {
    const text = render(
      printString(
        "PrintB",
        [
          execIn("C1"),
          dataIn(
            "C2",
            "In_String",
            "string",
            undefined,
            `DefaultValue="${"x".repeat(60)}",`,
          ),
        ],
        [100, 50],
      ),
      printString(
        "PrintA",
        [
          execIn("B1"),
          execOut("B2", "PrintB C1"),
          dataIn(
            "B3",
            "InString",
            "string",
            undefined,
            'DefaultValue="0.123456,1.5",',
          ),
          pin("B4", "Duration", "real", {
            links: ["Add A2"],
            props: 'DefaultValue="2.000000",',
          }),
        ],
        [0, 50],
      ),
      node("K2Node_DynamicCast", "Cast", [
        "TargetType=Class'\"/Script/Game.BP_Enemy'\"",
        execIn("D1"),
        execOut("D2", "PrintA B1"),
        pin("D3", "CastFailed", "exec", { out: true }),
        pin("D4", "AsBP_Enemy", "object", {
          out: true,
          props: 'PinFriendlyName="As BP Enemy",',
        }),
      ]),
      node(
        "K2Node_PromotableOperator",
        "Add",
        [
          member("Add_IntInt"),
          pin("A1", "A", "int", { props: "PinType.ContainerType=Array," }),
          pin("A2", "ReturnValue", "", { out: true }),
        ],
        [0, 100],
      ),
      node(
        "K2Node_Event",
        "Ev",
        [event("ReceiveBeginPlay"), execOut("E1", "Cast D1")],
        [-100, 0],
      ),
    );
    expect(text).toBe(
      [
        "# BGL v2.0",
        "",
        '[ReceiveBeginPlay_1] Ev "Receive Begin Play" @ -100,0',
        '  out exec "then" -> CastToBPEnemy_1.execute',
        "",
        '[CastToBPEnemy_1] Cast "Cast To BP_Enemy" @ 0,0',
        '  in exec "execute"',
        '  out exec "then" -> PrintString_1.execute',
        '  out exec "CastFailed"',
        '  out S object "As BP Enemy"',
        "",
        '[PrintString_1] F "Print String" @ 0,50',
        '  in exec "execute"',
        '  out exec "then" -> PrintString_2.execute',
        '  in S string "InString" = 0.123456,1.5',
        '  in S real "Duration" = Int_1.ReturnValue',
        "",
        '[PrintString_2] F "Print String" @ 100,50',
        '  in exec "execute"',
        `  in S string "In String" = ${"x".repeat(60)}`,
        "",
        '[Int_1] Op "+ (Int)" @ 0,100',
        '  in A int "A"',
        '  out S object "ReturnValue" -> PrintString_1.Duration',
        "",
      ].join("\n"),
    );
  });

  test("reroute nodes are left out and followed both ways", () => {
    const text = render(
      getHealth(),
      knot("K1", "float", "Get A1", [10, 10]),
      knot("K2", "float", "K1 1B", [20, 20]),
      printString(
        "PA",
        [dataIn("B1", "InString", "string", "K1 1B")],
        [30, 30],
      ),
      printString(
        "PB",
        [dataIn("C1", "InString", "string", "K2 1B")],
        [40, 40],
      ),
    );
    expect(text).toBe(
      [
        "# BGL v2.0",
        "",
        '[GetHealth_1] F "Get Health" @ 0,0',
        // K2's link comes first in the text, so the target behind it does too.
        '  out S real "ReturnValue" -> PrintString_2.InString',
        '  out S real "ReturnValue" -> PrintString_1.InString',
        "",
        '[PrintString_1] F "Print String" @ 30,30',
        '  in S string "InString" = GetHealth_1.ReturnValue',
        "",
        '[PrintString_2] F "Print String" @ 40,40',
        '  in S string "InString" = GetHealth_1.ReturnValue',
        "",
      ].join("\n"),
    );
  });

  test("a wire into a pin the target does not show names the raw pin id", () => {
    const text = render(
      node("K2Node_Event", "Ev", [
        event("ReceiveBeginPlay"),
        execOut("E1", "Call 9F"),
      ]),
      printString(
        "Call",
        [execIn("C1"), pin("9F", "Hidden", "exec", { props: "bHidden=True," })],
        [0, 10],
      ),
    );
    expect(text).toContain('  out exec "then" -> PrintString_1.9F\n');
  });

  test("a reroute chain longer than ten nodes is not followed to its end", () => {
    const knots = Array.from({ length: 12 }, (_, i) =>
      knot(`K${i}`, "float", i === 0 ? "Get A1" : `K${i - 1} 1B`),
    );
    const text = render(
      getHealth([-1, -1]),
      ...knots,
      printString("P", [dataIn("B1", "InString", "string", "K11 1B")], [5, 5]),
    );
    expect(text).toContain('  out S real "ReturnValue"\n');
    expect(text).toContain('  in S string "InString"\n');
  });
});

test.each([
  ["K2Node_IsValid", "Mc", "F"],
  ["K2Node_MacroInstance", "Mc", "Mc"],
  ["K2Node_CustomEvent", "Ev", "Ev"],
  ["K2Node_SpawnActorFromClass", "F", "F"],
])("%s is %s in BGL and %s when imported", (nodeClass, bgl, imported) => {
  expect(bglTypeOfNodeClass(nodeClass)).toBe(bgl);
  expect(importTypeOfNodeClass(nodeClass)).toBe(imported);
});

test("clipboardGraphToApply keeps ids, labels pins and codes containers", () => {
  const graph = parseClipboardText(
    clipboardText(
      knot("K", "wildcard", undefined, [3, 4]),
      node("K2Node_CallFunction", "Call", [
        member("AddItems"),
        pin("A1", "Target_Array", "int", {
          props:
            'PinType.ContainerType=Set,PinFriendlyName="LOCGEN_X",DefaultValue="1",',
          links: ["K 1B"],
        }),
        pin("A2", "__", "", {}),
      ]),
    ),
  );
  expect(clipboardGraphToApply(graph.nodes, graph.edges)).toEqual({
    nodes: [
      {
        bgl_id: "K",
        node_type: "Knot",
        name: "Reroute",
        x: 3,
        y: 4,
        pins: [
          {
            bgl_id: "1A",
            name: "InputPin",
            direction: "input",
            pin_type: "wildcard",
            container: "S",
            default_value: null,
          },
          {
            bgl_id: "1B",
            name: "OutputPin",
            direction: "output",
            pin_type: "wildcard",
            container: "S",
            default_value: null,
          },
        ],
      },
      {
        bgl_id: "Call",
        node_type: "F",
        name: "Add Items",
        x: 0,
        y: 0,
        pins: [
          {
            bgl_id: "A1",
            name: "Target Array",
            direction: "input",
            pin_type: "int",
            container: "St",
            default_value: "1",
          },
          {
            bgl_id: "A2",
            name: "__",
            direction: "input",
            pin_type: "object",
            container: "S",
            default_value: null,
          },
        ],
      },
    ],
    edges: [{ from_bgl_id: "1B", to_bgl_id: "A1" }],
  });
});
