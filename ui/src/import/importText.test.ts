import { expect, test } from "vitest";
import {
  clipboardText,
  dataIn,
  dataOut,
  event,
  execIn,
  execOut,
  node,
  printString,
  uniquePinIds,
  variable,
} from "../bgl/testClipboard";
import {
  detectImportFormat,
  planImport,
  suggestFunctionName,
  type ImportFormat,
} from "./importText";

const BGL = [
  "# BGL v2.0",
  "",
  '[Entry_1] FEntry "OpenDoor"',
  '  out exec "then" -> Print_1.execute',
  '[Print_1] F "Print String"',
  '  in  exec "execute"',
  '  in  S string "In String" = Opening',
].join("\n");

const CLIPBOARD = uniquePinIds(
  clipboardText(
    node("K2Node_FunctionEntry", "K2Node_FunctionEntry_0", [
      'FunctionReference=(MemberName="OpenDoor")',
      execOut("A1", "K2Node_CallFunction_0 B1"),
    ]),
    printString("K2Node_CallFunction_0", [execIn("B1")], [300, 0]),
    node("K2Node_Knot", "K2Node_Knot_0", [], [200, 40]),
  ),
);

test.each<[string, string, ImportFormat]>([
  ["BGL v2.0", BGL, "bgl"],
  ["BGL v1.0 after blank lines", '\n\t  # BGL v1.0\n[a] F "A"', "bgl"],
  ["editor clipboard text", CLIPBOARD, "clipboard"],
  [
    "clipboard text after white space",
    "  \nBegin Object Class=/Script/X",
    "clipboard",
  ],
  ["a header further down", "hello\n# BGL v2.0", "unknown"],
  ["another BGL version", "# BGL v3.0", "unknown"],
  ["blank text", " \n\t", "unknown"],
])("format of %s", (_, text, format) => {
  expect(detectImportFormat(text)).toBe(format);
});

test.each<[string, string, string | null]>([
  [
    "BGL: the first FEntry node's name",
    `# BGL v2.0\n[Call_1] F "X"\n  [Entry_1]  FEntry "Open Door"`,
    "Open Door",
  ],
  ["BGL without an entry", '# BGL v2.0\n[Call_1] F "X"', null],
  [
    "BGL: an entry's title with quotes, whole",
    '# BGL v2.0\n[Entry_1] FEntry "Say "Hi"" @ 0,0',
    'Say "Hi"',
  ],
  [
    "clipboard: FunctionName",
    'Begin Object Class=K2Node_X\n  FunctionName="Jump"',
    "Jump",
  ],
  [
    "clipboard: the tail of a longer key",
    'Begin Object Class=K2Node_X\n  CustomFunctionName="OnHit"',
    "OnHit",
  ],
  [
    "clipboard: an event's member name",
    `Begin Object Class=K2Node_Event\n  ${event("K2_On_Begin_Play")}`,
    "On Begin Play",
  ],
  [
    "clipboard: a function name in quotes",
    'Begin Object Class=K2Node_FunctionEntry\n  "CustomGeneratedFunctionName"="OpenDoor"',
    "OpenDoor",
  ],
  [
    "clipboard: an event reference in quotes",
    'Begin Object Class=K2Node_Event\n  "EventReference"=(MemberParent="/Script/Engine.Actor",MemberName="K2_On_Begin_Play")',
    "On Begin Play",
  ],
  [
    "clipboard: a member name after the event reference is not its own",
    'Begin Object Class=K2Node_Event\n  EventReference=(MemberParent="/Script/Engine.Actor")\n  X=(MemberName="Other")',
    null,
  ],
  ["unknown text", 'FunctionName="Jump"', null],
])("name suggestion, %s", (_, text, name) => {
  expect(suggestFunctionName(text)).toBe(name);
});

test("BGL is stored as pasted, with its nodes and the wire between them", () => {
  const plan = planImport(BGL)!;
  expect(plan.bglText).toBe(BGL);
  expect(plan.nodes.map((n) => [n.bgl_id, n.node_type])).toEqual([
    ["Entry_1", "FEntry"],
    ["Print_1", "F"],
  ]);
  expect(plan.edges).toEqual([
    { from_bgl_id: "Entry_1::then", to_bgl_id: "Print_1::execute" },
  ]);
});

test("clipboard text keeps its ids, counts reroute nodes and caches BGL written from it", () => {
  const plan = planImport(CLIPBOARD)!;
  expect(plan.nodes.map((n) => n.node_type)).toEqual(["FEntry", "F", "Knot"]);
  expect(plan.edges).toHaveLength(1);
  expect(plan.bglText.startsWith("# BGL v2.0")).toBe(true);
  expect(plan.bglText).toContain('"Print String"');
});

test.each<[string, string, number | null]>([
  ["unknown text cannot be imported", "hello", null],
  ["blank text cannot be imported", "   ", null],
  ["a BGL header alone yields no nodes", "# BGL v2.0\n\n# (empty graph)", 0],
  [
    "BGL lines of no known form are skipped",
    '# BGL v2.0\n[broken F "x\nin exec "a"\n@@@',
    0,
  ],
  [
    "clipboard text without a graph node class yields no nodes",
    'Begin Object Class=/Script/Engine.Actor Name="A"\nEnd Object',
    0,
  ],
  [
    "clipboard text that never ends its object yields the node it ends inside",
    'Begin Object Class=/Script/BlueprintGraph.K2Node_Knot Name="K"\n',
    1,
  ],
])("%s", (_, text, nodes) => {
  const plan = planImport(text);
  expect(plan === null ? null : plan.nodes.length).toBe(nodes);
});

test("reroute nodes that share their pin ids each keep their own wires", () => {
  const knot = (name: string) =>
    node("K2Node_Knot", name, [
      dataIn("C1", "InputPin", "float", "K2Node_VariableGet_0 A1"),
      dataOut("C2", "OutputPin", "float"),
    ]);
  const text = clipboardText(
    node("K2Node_VariableGet", "K2Node_VariableGet_0", [
      variable("Health"),
      dataOut("A1", "Health", "float"),
    ]),
    knot("K2Node_Knot_0"),
    knot("K2Node_Knot_1"),
    printString("K2Node_CallFunction_0", [
      dataIn("B1", "In String", "string", "K2Node_Knot_0 C2"),
    ]),
    printString("K2Node_CallFunction_1", [
      dataIn("B2", "In String", "string", "K2Node_Knot_1 C2"),
    ]),
  );
  const plan = planImport(text)!;
  expect(plan.nodes).toHaveLength(5);
  // The pins' nodes as the back end finds them: by pin id, a later pin taking an earlier's place.
  const owner = new Map<string, string>();
  for (const n of plan.nodes)
    for (const p of n.pins) owner.set(p.bgl_id, n.bgl_id);
  expect(owner.size).toBe(
    plan.nodes.reduce((count, n) => count + n.pins.length, 0),
  );
  expect(
    plan.edges.map(
      (e) => `${owner.get(e.from_bgl_id)} > ${owner.get(e.to_bgl_id)}`,
    ),
  ).toEqual([
    "K2Node_VariableGet_0 > K2Node_Knot_0",
    "K2Node_VariableGet_0 > K2Node_Knot_1",
    "K2Node_Knot_0 > K2Node_CallFunction_0",
    "K2Node_Knot_1 > K2Node_CallFunction_1",
  ]);
});
