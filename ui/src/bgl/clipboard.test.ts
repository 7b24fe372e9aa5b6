import { describe, expect, test } from "vitest";
import { parseClipboardNode, parseClipboardText } from "./clipboard";
import { parseClipboardPin } from "./clipboardPin";
import { clipboardPseudocode } from "./clipboardPseudocode";
import {
  macroCopy,
  quotedBreakStruct,
  quotedByteEquals,
  quotedCall,
  quotedDelegateCall,
  quotedGetter,
  quotedWithSubObject,
  withProperty,
} from "./testEditorCopies";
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

describe("parseClipboardText", () => {
  test.each([
    ["absent", undefined],
    ["empty", ""],
    ["BGL text", '# BGL v2.0\n\n[A_1] F "A"\n'],
  ])("%s gives no nodes and no edges", (_, text) => {
    expect(parseClipboardText(text)).toEqual({
      nodes: [],
      edges: [],
      leftOut: [],
    });
  });

  test("a block of another class vanishes and its neighbours keep their edge", () => {
    const text = clipboardText(
      node("K2Node_Event", "K2Node_Event_0", [
        event("ReceiveBeginPlay"),
        execOut("A1", "K2Node_CallFunction_0 B1"),
      ]),
      'Begin Object Class=/Script/UnrealEd.EdGraphNode_Comment Name="EdGraphNode_Comment_0"\n   NodeComment="note"\nEnd Object',
      printString("K2Node_CallFunction_0", [execIn("B1")]),
    );
    const graph = parseClipboardText(text);
    expect(graph.nodes.map((n) => [n.id, n.displayName])).toEqual([
      ["K2Node_Event_0", "Receive Begin Play"],
      ["K2Node_CallFunction_0", "Print String"],
    ]);
    expect(graph.edges).toHaveLength(1);
  });

  test("an execution link listed at both ends gives one edge", () => {
    const graph = parseClipboardText(
      clipboardText(
        node("K2Node_Event", "Ev", [execOut("A1", "Call B1")]),
        printString("Call", [
          pin("B1", "execute", "exec", { links: ["Ev A1"] }),
        ]),
      ),
    );
    expect(graph.edges).toEqual([
      {
        id: "Ev:A1→Call:B1",
        fromNode: "Ev",
        fromPin: "A1",
        toNode: "Call",
        toPin: "B1",
      },
    ]);
  });

  test("data links come from the input end only, even from hidden or dropped sources", () => {
    const hiddenOut = pin("C2", "Hidden", "int", {
      out: true,
      props: "bHidden=True,",
    });
    const graph = parseClipboardText(
      clipboardText(
        node("K2Node_VariableGet", "Get", [
          variable("Health"),
          pin("C1", "Health", "int", { out: true, links: ["Call B1"] }),
          hiddenOut,
        ]),
        printString("Call", [
          dataIn("B1", "A", "int"),
          dataIn("B2", "B", "int", "Get C2"),
          dataIn("B3", "C", "int", "Gone D1"),
        ]),
        node("K2Node_VariableGet", "Hider", [
          pin("E1", "Secret", "int", {
            props: "bHidden=True,",
            links: ["Get C1"],
          }),
        ]),
      ),
    );
    expect(graph.edges.map((e) => e.id)).toEqual([
      "Get:C2→Call:B2",
      "Gone:D1→Call:B3",
    ]);
    expect(graph.nodes[0].pins.map((p) => p.id)).toEqual(["C1"]);
    expect(graph.nodes[2].pins).toEqual([]);
  });

  test.each([
    [
      "a quoted class",
      'Class="/Script/BlueprintGraph.K2Node_VariableGet" Name="Get"',
    ],
    ["a bare name", "Class=/Script/BlueprintGraph.K2Node_VariableGet Name=Get"],
    ["both", 'Class="/Script/BlueprintGraph.K2Node_VariableGet" Name=Get'],
  ])("a header with %s reads like the usual one", (_, header) => {
    const getter = node("K2Node_VariableGet", "Get", [
      variable("Health"),
      dataOut("C1", "Health", "float"),
    ]);
    const text = (form: string) =>
      clipboardText(
        form,
        printString("Print", [dataIn("B1", "InString", "string", "Get C1")]),
      );
    const quoted = parseClipboardText(
      text(getter.replace(/^Begin Object [^\n]*/, `Begin Object ${header}`)),
    );
    expect(quoted).toEqual(parseClipboardText(text(getter)));
    expect(quoted.nodes.map((n) => n.displayName)).toEqual([
      "Get Health",
      "Print String",
    ]);
    expect(quoted.edges.map((e) => e.id)).toEqual(["Get:C1→Print:B1"]);
  });

  test("positions come from the node's own level only", () => {
    const text = [
      'Begin Object Class=/Script/BlueprintGraph.K2Node_CallFunction Name="Call"',
      '   Begin Object Class=/Script/Engine.SubObject Name="Sub"',
      "      NodePosX=999",
      "      NodePosY=-5.5",
      "   End Object",
      "   NodePosY=-12.5",
      "End Object",
    ].join("\n");
    const [parsed] = parseClipboardText(text).nodes;
    expect([parsed.x, parsed.y]).toEqual([0, -12.5]);
  });

  test("carriage-return line ends parse like line feeds", () => {
    const text = clipboardText(
      node(
        "K2Node_Event",
        "Ev",
        [event("ReceiveTick"), execOut("A1", "Call B1")],
        [16, -32],
      ),
      printString("Call", [
        execIn("B1"),
        dataIn("B2", "InString", "string", undefined, 'DefaultValue="Hi",'),
      ]),
    );
    expect(parseClipboardText(text.replaceAll("\n", "\r\n"))).toEqual(
      parseClipboardText(text),
    );
  });

  test("a Class pin without a default shows the class the node makes", () => {
    const text = clipboardText(
      node("K2Node_SpawnActorFromClass", "Spawn", [
        pin("B1", "Class", "class"),
        pin("B2", "Class", "class"),
        '   CustomProperties Pin (PinId=B3,PinName="Other",DefaultObject="x",Class=BlueprintGeneratedClass\'"/Game/AI/BP_Guard.BP_Guard_C\'",)',
      ]),
    );
    const pins = parseClipboardText(text).nodes[0].pins;
    expect(pins.map((p) => p.defaultValue)).toEqual([
      "BP Guard",
      undefined,
      "x",
    ]);
    const fromLine = parseClipboardNode(
      node("K2Node_GenericCreateObject", "N", [
        'WidgetClass="/Game/UI/WBP_Menu"',
        pin("B1", "Class", "class"),
      ]),
    );
    expect(fromLine?.pins[0].defaultValue).toBe("WBP Menu");
  });
});

describe("parseClipboardNode", () => {
  test.each([
    ["K2Node_CallFunction", [member("K2_SetTimer")], "Set Timer"],
    ["K2Node_CallFunction", [], "Call Function"],
    ["K2Node_Event", [], "K2Node_Event"],
    [
      "K2Node_CustomEvent",
      ['CustomFunctionName="OnHit_Custom"'],
      "On Hit Custom",
    ],
    ["K2Node_FunctionEntry", [member("GetUIWidget")], "Get UI Widget"],
    ["K2Node_VariableGet", [variable("bIsDead")], "Get bIsDead"],
    ["K2Node_VariableSet", [], "Set Variable"],
    [
      "K2Node_DynamicCast",
      ["TargetType=Class'\"/Script/Engine.Character'\""],
      "Cast To Character",
    ],
    [
      "K2Node_DynamicCast",
      ["TargetType=Class'\"/Script/Engine.Character\"'"],
      "Cast To Character",
    ],
    [
      "K2Node_BreakStruct",
      ["StructType=ScriptStruct'\"/Script/Engine.HitResult'\""],
      "Break HitResult",
    ],
    [
      "K2Node_MacroInstance",
      [
        "MacroGraphReference=(MacroGraph=EdGraph'/Engine/Macros.StandardMacros.ForEachLoop',X=1)",
      ],
      "For Each Loop",
    ],
    [
      "K2Node_MacroInstance",
      ["MacroGraphReference=(MacroGraph=Graph.Do_Once)"],
      "Do Once",
    ],
    ["K2Node_MacroInstance", [], "Macro"],
    [
      "K2Node_CommutativeAssociativeBinaryOperator",
      [member("Multiply_IntInt")],
      "× (Int)",
    ],
    [
      "K2Node_PromotableOperator",
      [member("Add_WildCardWildCard")],
      "Add Wild Card Wild Card",
    ],
    ["K2Node_PromotableOperator", [], ""],
    [
      "K2Node_CreateDelegate",
      ['SelectedFunctionName="OnDamaged"'],
      "Create Event (On Damaged)",
    ],
    [
      "K2Node_CallDelegate",
      ['DelegateReference=(MemberName="OnDeath")'],
      "Call OnDeath",
    ],
    ["K2Node_Tunnel", ["bCanHaveOutputs=True"], "Inputs"],
    ["K2Node_Tunnel", [], "Outputs"],
    ["K2Node_InputAction", [], "Input Action "],
    [
      "K2Node_EnhancedInputAction",
      [
        "InputAction=\"/Script/EnhancedInput.InputAction'/Game/Input/IA_Jump.IA_Jump'\"",
      ],
      "Enhanced Input Action IA_Jump",
    ],
    [
      "K2Node_MathExpression",
      ['CachedNodeTitle=NSLOCTEXT("K2Node", "Expr", "a + b")'],
      "a + b",
    ],
    ["K2Node_Knot", [], "Reroute"],
    ["K2Node_GetDataTableRow", [], "Get Data Table Row"],
    ["AnimGraphNode_StateMachine", [], "Anim Graph Node State Machine"],
  ])("%s with %j is titled %j", (nodeClass, lines, title) => {
    expect(parseClipboardNode(node(nodeClass, "N", lines))?.displayName).toBe(
      title,
    );
  });

  test.each([
    [
      'Begin Object Class=/Script/UnrealEd.EdGraphNode_Comment Name="C"\nEnd Object',
    ],
    ['Begin Object Class=/Script/X.K2Node-Odd Name="C"\nEnd Object'],
    ["Begin Object Class=/Script/X.K2Node_Event\nEnd Object"],
  ])("refuses %j", (block) => {
    expect(parseClipboardNode(block)).toBeNull();
  });

  test("a member name outside its own parentheses is not read", () => {
    const parsed = parseClipboardNode(
      node("K2Node_CallFunction", "N", [
        "FunctionReference=(MemberParent=None)",
        'X=(MemberName="Other")',
      ]),
    );
    expect(parsed?.extra).toEqual({});
  });
});

describe("parseClipboardPin", () => {
  const pinText = (props: string) => `PinId=0A1B,PinName="My_Pin",${props}`;

  test.each([
    ['PinType.PinCategory="real"', "float"],
    ['PinType.PinCategory="Byte"', "enum"],
    ['PinType.PinCategory="int64"', "int"],
    ['PinType.PinCategory="softclass"', "object"],
    ['PinType.PinCategory="mcdelegate"', "delegate"],
    ['PinType.PinCategory="wildcard"', "wildcard"],
    ["", "object"],
  ])("%s gives the pin type %s", (props, pinType) => {
    expect(parseClipboardPin(pinText(props))?.pinType).toBe(pinType);
  });

  test.each([
    ['DefaultTextValue="Say \\"hi\\"",DefaultValue="x"', 'Say "hi"'],
    [
      'DefaultTextValue="NSLOCTEXT(\\"ns\\", \\"key\\", \\"Hello\\")!"',
      "Hello!",
    ],
    ['DefaultObject="/Game/AI/BP_Guard.BP_Guard_C"', "BP Guard"],
    ['DefaultObject=None,DefaultValue="7"', "7"],
    ['AutogeneratedDefaultValue="5",DefaultValue="7"', "5"],
    ['AutogeneratedDefaultValue="5"', "5"],
    ["DefaultValue=(X=1,Y=2)", "(X=1"],
    ['DefaultValue=""', undefined],
  ])("%s gives the default %j", (props, defaultValue) => {
    expect(parseClipboardPin(pinText(props))?.defaultValue).toBe(defaultValue);
  });

  test.each([
    ['PinFriendlyName=NSLOCTEXT("K2Node", "Target", "Target")', "Target"],
    ['PinFriendlyName="Out Value"', "Out Value"],
    ['PinFriendlyName=LOCGEN_FORMAT_NAMED(NSLOCTEXT("a", "b", "c"))', ""],
    ['PinFriendlyName=NSLOCTEXT("a", "b")', ""],
  ])("%s gives the friendly name %j", (props, friendlyName) => {
    expect(parseClipboardPin(pinText(props))?.friendlyName).toBe(friendlyName);
  });

  test("reads direction, container, hiding and every link pair", () => {
    const parsed = parseClipboardPin(
      pinText(
        'Direction="EGPD_Output",PinType.ContainerType=Array,LinkedTo=(K2Node_A_0 12AB-CD,K2Node_B_1 EF09,),bHidden=True,',
      ),
    );
    expect(parsed).toMatchObject({
      direction: "output",
      container: "array",
      hidden: true,
      linkedTo: [
        { nodeId: "K2Node_A_0", pinId: "12AB-CD" },
        { nodeId: "K2Node_B_1", pinId: "EF09" },
      ],
    });
    expect(
      parseClipboardPin(pinText("PinType.ContainerType=None"))?.container,
    ).toBeUndefined();
  });

  test("a pin without PinId is dropped", () => {
    expect(parseClipboardPin('PinName="A",PinId=,')).toBeNull();
    expect(parseClipboardPin('PinName="A"')).toBeNull();
  });
});

test("a hidden pin output stays out of the node but can feed another", () => {
  const text = clipboardText(
    node("K2Node_Self", "Self", [
      pin("A1", "self", "object", { out: true, props: "bHidden=True," }),
    ]),
    printString("Call", [dataIn("B1", "Target", "object", "Self A1")]),
    node("K2Node_VariableGet", "Get", [dataOut("C1", "X", "int")]),
  );
  const graph = parseClipboardText(text);
  expect(graph.nodes[0].pins).toEqual([]);
  expect(graph.edges.map((e) => e.id)).toEqual(["Self:A1→Call:B1"]);
});

describe("property names in quotes", () => {
  test.each([
    {
      name: "an operator",
      block: quotedByteEquals(),
      title: "Equal Equal Byte Byte",
      at: [-256, 128],
      pins: ["A", "B", "ReturnValue"],
    },
    {
      name: "a call",
      block: quotedCall,
      title: "Print String",
      at: [400, -96],
      pins: ["execute", "InString"],
    },
    {
      name: "a variable get with quoted pin keys",
      block: quotedGetter,
      title: "Get DoorLevel",
      at: [-512, 160],
      pins: ["DoorLevel"],
    },
    {
      name: "a delegate call",
      block: quotedDelegateCall,
      title: "Call On Door Opened (Local)",
      at: [720, 32],
      pins: ["execute"],
    },
    {
      name: "a struct",
      block: quotedBreakStruct,
      title: "Break Vector",
      at: [96, 288],
      pins: ["Vector"],
    },
    {
      name: "a node whose sub-object has a place of its own",
      block: quotedWithSubObject,
      title: "a + b",
      at: [64, -32],
      pins: ["a"],
    },
  ])("$name reads its place, title and pins", ({ block, title, at, pins }) => {
    const parsed = parseClipboardNode(block);
    expect(parsed && [parsed.displayName, [parsed.x, parsed.y]]).toEqual([
      title,
      at,
    ]);
    expect(parsed?.pins.map((p) => p.name)).toEqual(pins);
  });

  test("quoted pin keys carry their links and defaults", () => {
    const graph = parseClipboardText(
      [
        quotedGetter,
        quotedByteEquals(undefined, { a: "K2Node_VariableGet_2 0C11" }),
      ].join("\n"),
    );
    expect(graph.edges.map((e) => e.id)).toEqual([
      "K2Node_VariableGet_2:0C11→K2Node_PromotableOperator_0:0A11",
    ]);
    expect(graph.nodes[0].pins[0]).toMatchObject({
      direction: "output",
      pinType: "enum",
    });
    expect(graph.nodes[1].pins[1].defaultValue).toBe("3");
  });
});

describe("object references in the editor's path forms", () => {
  const standardMacro = (graph: string) =>
    `/Script/Engine.EdGraph'"/Engine/EditorBlueprintResources/StandardMacros.StandardMacros:${graph}"'`;

  test.each([
    ["a macro", macroCopy(standardMacro("ForEachLoop")), "For Each Loop"],
    [
      "a macro in the older form",
      macroCopy(
        "EdGraph'/Engine/EditorBlueprintResources/StandardMacros.StandardMacros:ForEachLoopWithBreak'",
      ),
      "For Each Loop With Break",
    ],
    [
      "a macro of the project whose name has blanks",
      macroCopy(
        `/Script/Engine.EdGraph'"/Game/Tools/M_DoorTools.M_DoorTools:Open Door Twice"'`,
      ),
      "Open Door Twice",
    ],
    [
      "a cast to a class",
      withProperty(
        "K2Node_DynamicCast",
        `TargetType=/Script/CoreUObject.Class'"/Script/Engine.Character"'`,
      ),
      "Cast To Character",
    ],
    [
      "a cast to a Blueprint",
      withProperty(
        "K2Node_DynamicCast",
        `TargetType=/Script/Engine.BlueprintGeneratedClass'"/Game/AI/BP_Guard.BP_Guard_C"'`,
      ),
      "Cast To BP_Guard",
    ],
    [
      "a cast in the older form",
      withProperty(
        "K2Node_DynamicCast",
        "TargetType=Class'/Script/Engine.Pawn'",
      ),
      "Cast To Pawn",
    ],
    [
      "a struct of the project",
      withProperty(
        "K2Node_MakeStruct",
        `StructType=/Script/Engine.UserDefinedStruct'"/Game/Data/S_Item.S_Item"'`,
      ),
      "Make S_Item",
    ],
    [
      "a struct in the older form",
      withProperty(
        "K2Node_SetFieldsInStruct",
        "StructType=ScriptStruct'/Script/Engine.HitResult'",
      ),
      "Set members in HitResult",
    ],
  ])("%s is titled after the object", (_, block, title) => {
    expect(parseClipboardNode(block)?.displayName).toBe(title);
  });

  test("a macro's pseudocode names its graph", () => {
    const graph = parseClipboardText(
      clipboardText(
        node("K2Node_Event", "Ev", [
          event("ReceiveBeginPlay"),
          execOut("E0", "K2Node_MacroInstance_0 1A11"),
        ]),
        macroCopy(standardMacro("DoOnce")),
      ),
    );
    expect(clipboardPseudocode(graph.nodes, graph.edges)).toBe(
      "fn Receive Begin Play()\n  Do Once()",
    );
  });
});
