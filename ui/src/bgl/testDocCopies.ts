// Editor copies shaped like the examples of public Blueprint documentation, holding the values a
// text form must carry whole: addresses and versions that look like numbers, six-decimal floats,
// long and multi-line strings, blanks at a value's ends, and pins labelled with blanks only.

import { block, editorPin } from "./testEditorCopies";

const at = (x: number, y: number) => [`   NodePosX=${x}`, `   NodePosY=${y}`];
const call = (library: string, member: string) =>
  `   FunctionReference=(MemberParent=/Script/CoreUObject.Class'"/Script/${library}"',MemberName="${member}")`;
/** A call of `library`'s `member`, named `name`, at (x, y). */
const callNode = (
  name: string,
  [library, member]: [string, string],
  [x, y]: [number, number],
  pins: string[],
) =>
  block("K2Node_CallFunction", name, [
    call(library, member),
    ...at(x, y),
    ...pins,
  ]);
const beginPlay = (thenTo: string) =>
  block("K2Node_Event", "K2Node_Event_0", [
    `   EventReference=(MemberParent=/Script/CoreUObject.Class'"/Script/Engine.Actor"',MemberName="ReceiveBeginPlay")`,
    "   bOverrideFunction=True",
    ...at(0, 0),
    editorPin(
      "A01",
      "then",
      "exec",
      `Direction="EGPD_Output",LinkedTo=(${thenTo},),`,
    ),
  ]);
const out = (links?: string) =>
  `Direction="EGPD_Output",${links ? `LinkedTo=(${links},),` : ""}`;
const from = (link: string) => `LinkedTo=(${link},),`;
/** A default as the editor escapes it inside its quotes. */
const value = (text: string) =>
  `DefaultValue="${text.replace(/\\/g, "\\\\").replace(/"/g, '\\"').replace(/\n/g, "\\n")}",`;
const blankLabel = (key: string, label: string) =>
  `PinFriendlyName=NSLOCTEXT("K2Node", "${key}", "${label}"),`;

export const LONG_STRING = "The quick brown fox jumps over the lazy dog. "
  .repeat(5)
  .slice(0, 200);

/** Create OSC Client with its address, port and name, its result kept in a variable. */
const oscClient = [
  beginPlay("K2Node_CallFunction_0 B01"),
  callNode(
    "K2Node_CallFunction_0",
    ["OSC.OSCManager", "CreateOSCClient"],
    [304, 0],
    [
      editorPin("B01", "execute", "exec", from("K2Node_Event_0 A01")),
      editorPin("B02", "then", "exec", out("K2Node_VariableSet_0 C01")),
      editorPin("B03", "SendIPAddress", "string", value("123.456.0.0")),
      editorPin("B04", "SendPort", "int", value("8000")),
      editorPin("B05", "Name", "name", value("OSCClient_Main")),
      editorPin(
        "B06",
        "ReturnValue",
        "object",
        out("K2Node_VariableSet_0 C02"),
      ),
    ],
  ),
  block("K2Node_VariableSet", "K2Node_VariableSet_0", [
    '   VariableReference=(MemberName="OSCClient",bSelfContext=True)',
    ...at(704, 0),
    editorPin("C01", "execute", "exec", from("K2Node_CallFunction_0 B02")),
    editorPin("C02", "OSCClient", "object", from("K2Node_CallFunction_0 B06")),
    editorPin("C03", "Output_Get", "object", out()),
  ]),
  callNode(
    "K2Node_CallFunction_1",
    ["Engine.KismetSystemLibrary", "MakeLiteralString"],
    [304, 208],
    [
      editorPin("D01", "Value", "string", value("1.2.345")),
      editorPin("D02", "ReturnValue", "string", out()),
    ],
  ),
].join("\n");

/** A frame-long Delay, a timer and a move with six-decimal values. */
const frameDelay = [
  beginPlay("K2Node_CallFunction_0 B01"),
  callNode(
    "K2Node_CallFunction_0",
    ["Engine.KismetSystemLibrary", "Delay"],
    [304, 0],
    [
      editorPin("B01", "execute", "exec", from("K2Node_Event_0 A01")),
      editorPin("B02", "then", "exec", out("K2Node_CallFunction_1 C01")),
      editorPin("B03", "Duration", "real", value("0.016667")),
      editorPin("B04", "LatentInfo", "struct", "bHidden=True,"),
    ],
  ),
  callNode(
    "K2Node_CallFunction_1",
    ["Engine.KismetSystemLibrary", "K2_SetTimer"],
    [608, 0],
    [
      editorPin("C01", "execute", "exec", from("K2Node_CallFunction_0 B02")),
      editorPin("C02", "then", "exec", out("K2Node_CallFunction_2 D01")),
      editorPin("C03", "FunctionName", "string", value("UpdateHUD")),
      editorPin("C04", "Time", "real", value("0.333333")),
      editorPin("C05", "bLooping", "bool", value("true")),
    ],
  ),
  callNode(
    "K2Node_CallFunction_2",
    ["Engine.SceneComponent", "K2_SetRelativeLocation"],
    [912, 0],
    [
      editorPin("D01", "execute", "exec", from("K2Node_CallFunction_1 C02")),
      editorPin(
        "D02",
        "NewLocation",
        "struct",
        value("0.123456,-1.500000,2.000000"),
      ),
      editorPin("D03", "Speed", "real", from("K2Node_CallFunction_3 E05")),
    ],
  ),
  callNode(
    "K2Node_CallFunction_3",
    ["Engine.KismetMathLibrary", "FInterpTo"],
    [608, 208],
    [
      editorPin("E01", "Current", "real", value("1.000000")),
      editorPin("E02", "Target", "real", value("0.000001")),
      editorPin("E03", "DeltaTime", "real", value("0.016667")),
      editorPin("E04", "InterpSpeed", "real", value("12.345678")),
      editorPin("E05", "ReturnValue", "real", out("K2Node_CallFunction_2 D03")),
    ],
  ),
].join("\n");

const printString = (
  name: string,
  x: number,
  ids: [string, string, string],
  inString: string,
  thenTo?: string,
  execFrom?: string,
) =>
  callNode(
    name,
    ["Engine.KismetSystemLibrary", "PrintString"],
    [x, 0],
    [
      editorPin(ids[0], "execute", "exec", execFrom ? from(execFrom) : ""),
      editorPin(ids[1], "InString", "string", inString),
      editorPin(ids[2], "then", "exec", out(thenTo)),
    ],
  );

/** An address joined from a label with a trailing blank, then prints of awkward strings. */
const addressText = [
  beginPlay("K2Node_CallFunction_1 C01"),
  block("K2Node_VariableGet", "K2Node_VariableGet_0", [
    '   VariableReference=(MemberName="Host",bSelfContext=True)',
    ...at(0, 208),
    editorPin("EE1", "Host", "string", out("K2Node_CallFunction_0 B02")),
  ]),
  callNode(
    "K2Node_CallFunction_0",
    ["Engine.KismetStringLibrary", "Concat_StrStr"],
    [304, 208],
    [
      editorPin("B01", "A", "string", value("Address: ")),
      editorPin("B02", "B", "string", from("K2Node_VariableGet_0 EE1")),
      editorPin(
        "B03",
        "ReturnValue",
        "string",
        out("K2Node_CallFunction_1 C02"),
      ),
    ],
  ),
  callNode(
    "K2Node_CallFunction_1",
    ["Engine.KismetSystemLibrary", "PrintString"],
    [608, 0],
    [
      editorPin("C01", "execute", "exec", from("K2Node_Event_0 A01")),
      editorPin("C02", "InString", "string", from("K2Node_CallFunction_0 B03")),
      editorPin("C03", "then", "exec", out("K2Node_CallFunction_2 D01")),
      editorPin(
        "C04",
        "TextColor",
        "struct",
        value("(R=0.000000,G=0.660000,B=1.000000,A=1.000000)"),
      ),
    ],
  ),
  printString(
    "K2Node_CallFunction_2",
    912,
    ["D01", "D02", "D03"],
    value(LONG_STRING),
    "K2Node_CallFunction_3 E01",
  ),
  printString(
    "K2Node_CallFunction_3",
    1216,
    ["E01", "E02", "E03"],
    value("First line\nSecond line"),
    "K2Node_CallFunction_4 F01",
  ),
  callNode(
    "K2Node_CallFunction_4",
    ["Engine.KismetSystemLibrary", "PrintText"],
    [1520, 0],
    [
      editorPin("F01", "execute", "exec"),
      editorPin(
        "F02",
        "InText",
        "text",
        'DefaultTextValue=NSLOCTEXT("[4F2C1A9B]", "8D1E7C55", "Score: "),',
      ),
      editorPin("F03", "then", "exec", out("K2Node_CallFunction_5 AA1")),
    ],
  ),
  printString(
    "K2Node_CallFunction_5",
    1824,
    ["AA1", "AA2", "AA3"],
    value('"Quoted" at the start'),
    "K2Node_CallFunction_6 BB1",
  ),
  printString(
    "K2Node_CallFunction_6",
    2128,
    ["BB1", "BB2", "BB3"],
    value("Menu → Options"),
    "K2Node_CallFunction_7 CC1",
  ),
  printString(
    "K2Node_CallFunction_7",
    2432,
    ["CC1", "CC2", "CC3"],
    value("Settings_1.ini"),
    "K2Node_CallFunction_8 DD1",
  ),
  printString("K2Node_CallFunction_8", 2736, ["DD1", "DD2", "DD3"], value(" ")),
].join("\n");

/** IncrementInt and an add whose pins the editor labels " " and "  ", all wired. */
const blankLabels = [
  beginPlay("K2Node_MacroInstance_0 B01"),
  block("K2Node_VariableGet", "K2Node_VariableGet_0", [
    '   VariableReference=(MemberName="Counter",bSelfContext=True)',
    ...at(0, 208),
    editorPin(
      "EE1",
      "Counter",
      "int",
      out(
        "K2Node_MacroInstance_0 B03,K2Node_CommutativeAssociativeBinaryOperator_0 D02",
      ),
    ),
  ]),
  block("K2Node_MacroInstance", "K2Node_MacroInstance_0", [
    `   MacroGraphReference=(MacroGraph=/Script/Engine.EdGraph'"/Engine/EditorBlueprintResources/StandardMacros.StandardMacros:IncrementInt"',GraphBlueprint=/Script/Engine.Blueprint'"/Engine/EditorBlueprintResources/StandardMacros.StandardMacros"')`,
    ...at(304, 0),
    editorPin("B01", "execute", "exec", from("K2Node_Event_0 A01")),
    editorPin("B02", "then", "exec", out("K2Node_CallFunction_1 C01")),
    editorPin(
      "B03",
      "Value",
      "int",
      blankLabel("IncrementValue", " ") + from("K2Node_VariableGet_0 EE1"),
    ),
    editorPin(
      "B04",
      "Result",
      "int",
      blankLabel("IncrementResult", "  ") +
        out("K2Node_CommutativeAssociativeBinaryOperator_0 D01"),
    ),
  ]),
  block(
    "K2Node_CommutativeAssociativeBinaryOperator",
    "K2Node_CommutativeAssociativeBinaryOperator_0",
    [
      call("Engine.KismetMathLibrary", "Add_IntInt"),
      ...at(608, 208),
      editorPin(
        "D01",
        "A",
        "int",
        blankLabel("AddA", " ") + from("K2Node_MacroInstance_0 B04"),
      ),
      editorPin(
        "D02",
        "B",
        "int",
        blankLabel("AddB", " ") + from("K2Node_VariableGet_0 EE1"),
      ),
      editorPin("D03", "ReturnValue", "int", out("K2Node_CallFunction_0 E01")),
    ],
  ),
  callNode(
    "K2Node_CallFunction_0",
    ["Engine.KismetStringLibrary", "Conv_IntToString"],
    [912, 208],
    [
      editorPin(
        "E01",
        "InInt",
        "int",
        from("K2Node_CommutativeAssociativeBinaryOperator_0 D03"),
      ),
      editorPin(
        "E02",
        "ReturnValue",
        "string",
        out("K2Node_CallFunction_1 C02"),
      ),
    ],
  ),
  callNode(
    "K2Node_CallFunction_1",
    ["Engine.KismetSystemLibrary", "PrintString"],
    [1216, 0],
    [
      editorPin("C01", "execute", "exec", from("K2Node_MacroInstance_0 B02")),
      editorPin("C02", "InString", "string", from("K2Node_CallFunction_0 E02")),
    ],
  ),
].join("\n");

export const docCopies = [
  { copy: "an OSC client with an address and a version", text: oscClient },
  { copy: "a frame delay, a timer and a move", text: frameDelay },
  { copy: "an address label and awkward strings", text: addressText },
  { copy: "pins labelled with blanks only", text: blankLabels },
];
