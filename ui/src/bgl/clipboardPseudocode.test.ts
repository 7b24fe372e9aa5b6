import { describe, expect, test } from "vitest";
import { parseClipboardText } from "./clipboard";
import { clipboardPseudocode } from "./clipboardPseudocode";
import { pseudoPinLabel, resultVariableName } from "./expressions";
import {
  clipboardText,
  dataIn,
  dataOut,
  event,
  execIn,
  execOut,
  macro,
  member,
  node,
  pin,
  printString,
  uniquePinIds,
  variable,
} from "./testClipboard";

const pseudocode = (...nodes: string[]) => {
  const graph = parseClipboardText(uniquePinIds(clipboardText(...nodes)));
  return clipboardPseudocode(graph.nodes, graph.edges);
};

const beginPlay = (to: string) =>
  node("K2Node_Event", "Ev", [event("ReceiveBeginPlay"), execOut("E0", to)]);
const print = (name: string, text: string, next?: string) =>
  printString(name, [
    execIn("1"),
    execOut("2", next),
    dataIn("3", "InString", "string", undefined, `DefaultValue="${text}",`),
  ]);
/** Sets the variable X from `from`, ending the chain. */
const setX = (from: string) =>
  node("K2Node_VariableSet", "Set", [
    variable("X"),
    execIn("1"),
    dataIn("3", "X", "int", from),
  ]);
const getter = (name: string, variableName: string) =>
  node("K2Node_VariableGet", name, [
    variable(variableName),
    dataOut("F0", variableName, "int"),
  ]);

describe("clipboardPseudocode", () => {
  test("without entry nodes, and with an entry that leads nowhere", () => {
    expect(pseudocode(print("P", "x"))).toBe("# (no entry nodes found)");
    expect(
      pseudocode(
        node("K2Node_Event", "Ev", [event("ReceiveTick"), execOut("E0")]),
      ),
    ).toBe("fn Receive Tick()\n  # (no body)");
  });

  test("a text value is shown as typed, a number's long decimals cut", () => {
    const text = pseudocode(
      beginPlay("Print 1"),
      printString("Print", [
        execIn("1"),
        dataIn(
          "3",
          "InString",
          "string",
          undefined,
          'DefaultValue="123.456.0.0",',
        ),
        dataIn("4", "Duration", "float", undefined, 'DefaultValue="0.016667",'),
      ]),
    );
    expect(text).toContain("Print String(InString=123.456.0.0, Duration=0.02)");
  });

  test("calls, receivers, results, setters and returns", () => {
    const text = pseudocode(
      beginPlay("Print 1"),
      printString("Print", [
        execIn("1"),
        execOut("2", "Vis 1"),
        dataIn("3", "InString", "string", undefined, 'DefaultValue="Hello",'),
        dataIn("4", "Duration", "float", undefined, 'DefaultValue="1.234567",'),
        dataIn("5", "Key", "name"),
      ]),
      node("K2Node_CallFunction", "Vis", [
        member("SetVisibility"),
        execIn("1"),
        execOut("2", "Loc 1"),
        pin("3", "self", "object", {
          links: ["Mesh F0"],
          props: 'PinFriendlyName=NSLOCTEXT("K2Node", "Target", "Target"),',
        }),
        dataIn("4", "bNewVisibility", "bool"),
      ]),
      getter("Mesh", "Mesh"),
      node("K2Node_CallFunction", "Loc", [
        member("K2_GetActorLocation"),
        execIn("1"),
        execOut("2", "Set 1"),
        pin("3", "self", "object"),
        dataOut("4", "ReturnValue", "struct"),
      ]),
      node("K2Node_VariableSet", "Set", [
        variable("Health"),
        execIn("1"),
        execOut("2", "Ret 1"),
        dataIn("3", "Health", "int", "Add 3"),
      ]),
      node("K2Node_CommutativeAssociativeBinaryOperator", "Add", [
        member("Add_IntInt"),
        dataIn("1", "A", "int", "Health F0"),
        dataIn("2", "B", "int", "Bonus F0"),
        dataOut("3", "ReturnValue", "int"),
      ]),
      getter("Health", "Health"),
      getter("Bonus", "Bonus"),
      node("K2Node_FunctionResult", "Ret", [
        execIn("1"),
        dataIn("2", "Ok", "bool", undefined, 'DefaultValue="true",'),
        dataIn("3", "Count", "int"),
      ]),
    );
    expect(text).toBe(
      [
        "fn Receive Begin Play()",
        "  Print String(InString=Hello, Duration=1.23)",
        "  Mesh.Set Visibility(bNewVisibility=false)",
        "  let actor_location = Get Actor Location()",
        "  Health = Health + Bonus",
        "  return (Ok=true, Count=0)",
      ].join("\n"),
    );
  });

  test.each([
    ["Max_int", "max(Health, Bonus)"],
    ["Multiply_IntInt", "Health × (Int) Bonus"],
    ["Less_IntInt", "Health < Bonus"],
  ])("operator %s reads %j", (operator, expression) => {
    const text = pseudocode(
      beginPlay("Set 1"),
      setX("Op 3"),
      node("K2Node_PromotableOperator", "Op", [
        member(operator),
        dataIn("1", "A", "int", "Health F0"),
        dataIn("2", "B", "int", "Bonus F0"),
        dataOut("3", "ReturnValue", "int"),
      ]),
      getter("Health", "Health"),
      getter("Bonus", "Bonus"),
    );
    expect(text.split("\n")[1]).toBe(`  X = ${expression}`);
  });

  test("a branch whose sides meet writes the meeting node once, after the else", () => {
    const branch = node("K2Node_IfThenElse", "If", [
      execIn("1"),
      dataIn("2", "Condition", "bool", "Dead F0"),
      pin("3", "then", "exec", {
        out: true,
        links: ["Done 1"],
        props: 'PinFriendlyName=NSLOCTEXT("K2Node", "true", "true"),',
      }),
      pin("4", "else", "exec", { out: true, links: ["Done 1"] }),
    ]);
    expect(
      pseudocode(
        beginPlay("If 1"),
        branch,
        getter("Dead", "bIsDead"),
        print("Done", "C"),
      ),
    ).toBe(
      [
        "fn Receive Begin Play()",
        "  if bIsDead:",
        "  else:",
        "  Print String(InString=C)",
      ].join("\n"),
    );
  });

  test("two-sided statements: branch, validity, cast", () => {
    const text = pseudocode(
      beginPlay("If 1"),
      node("K2Node_IfThenElse", "If", [
        execIn("1"),
        dataIn("2", "Condition", "bool"),
        execOut("3", "Valid 1", "then"),
        execOut("4", "A 1", "else"),
      ]),
      print("A", "a", "C 1"),
      node("K2Node_MacroInstance", "Valid", [
        macro("IsValid"),
        execIn("1"),
        dataIn("2", "InputObject", "object", "Actor F0"),
        execOut("3", "Cast 1", "Is Valid"),
        execOut("4", undefined, "Is Not Valid"),
      ]),
      getter("Actor", "Actor"),
      node("K2Node_DynamicCast", "Cast", [
        "TargetType=Class'\"/Script/Engine.Character'\"",
        execIn("1"),
        execOut("2", "B 1", "then"),
        execOut("3", "D 1", "CastFailed"),
        dataIn("4", "Object", "object", "Actor F0"),
        pin("5", "AsCharacter", "object", {
          out: true,
          props: 'PinFriendlyName="As Character",',
        }),
      ]),
      print("B", "b", "C 1"),
      print("D", "d"),
      print("C", "c"),
    );
    expect(text).toBe(
      [
        "fn Receive Begin Play()",
        "  if false:",
        "    if IsValid(Actor):",
        "      As Character = Cast<Character>(Actor)",
        "        Print String(InString=b)",
        "      else:  # cast failed",
        "        Print String(InString=d)",
        "  else:",
        "    Print String(InString=a)",
        "  Print String(InString=c)",
      ].join("\n"),
    );
  });

  test("loops, sequences and flip-flops", () => {
    const text = pseudocode(
      beginPlay("Loop 1"),
      node("K2Node_MacroInstance", "Loop", [
        macro("ForEachLoop"),
        execIn("1"),
        dataIn("2", "Array", "int", "Items F0"),
        execOut("3", "Item 1", "LoopBody"),
        dataOut("4", "Array Element", "int"),
        execOut("5", "Seq 1", "Completed"),
      ]),
      getter("Items", "Items"),
      printString("Item", [
        execIn("1"),
        dataIn("3", "InString", "string", "Loop 4"),
      ]),
      node("K2Node_ExecutionSequence", "Seq", [
        execIn("1"),
        execOut("2", "Count 1", "then_0"),
        execOut("3", undefined, "then_1"),
        execOut("4", "Flip 1", "then_2"),
      ]),
      node("K2Node_MacroInstance", "Count", [
        macro("ForLoop"),
        execIn("1"),
        dataIn("2", "FirstIndex", "int", undefined, 'DefaultValue="1",'),
        dataIn("3", "LastIndex", "int", "Items F0"),
        execOut("4", "Tick 1", "LoopBody"),
        dataOut("5", "Index", "int"),
      ]),
      print("Tick", "t"),
      node("K2Node_MacroInstance", "Flip", [
        macro("FlipFlop"),
        execIn("1"),
        execOut("2", "FA 1", "A"),
        execOut("3", "FB 1", "B"),
      ]),
      print("FA", "a", "End 1"),
      print("FB", "b", "End 1"),
      print("End", "end"),
    );
    expect(text).toBe(
      [
        "fn Receive Begin Play()",
        "  foreach Array Element in Items:",
        "    Print String(InString=Array Element)",
        "  Sequence:",
        "    [0]:",
        "      for Index in [1..Items]:",
        "        Print String(InString=t)",
        "    [2]:",
        "      FlipFlop:",
        "        A:",
        "          Print String(InString=a)",
        "        B:",
        "          Print String(InString=b)",
        "      Print String(InString=end)",
      ].join("\n"),
    );
  });

  test("each sequence output sees what came before the sequence, not what other outputs saw", () => {
    const text = pseudocode(
      beginPlay("First 1"),
      print("First", "first", "Seq 1"),
      node("K2Node_ExecutionSequence", "Seq", [
        execIn("1"),
        execOut("2", "A 1", "then_0"),
        execOut("3", "Shared 1", "then_1"),
        execOut("4", "First 1", "then_2"),
      ]),
      print("A", "a", "Shared 1"),
      print("Shared", "shared"),
    );
    expect(text).toBe(
      [
        "fn Receive Begin Play()",
        "  Print String(InString=first)",
        "  Sequence:",
        "    [0]:",
        "      Print String(InString=a)",
        "      Print String(InString=shared)",
        "    [1]:",
        "      Print String(InString=shared)",
        "    [2]:",
      ].join("\n"),
    );
  });

  test("input events list each wired output; wired entry outputs become parameters", () => {
    const text = pseudocode(
      node("K2Node_InputActionEvent", "Jump", [
        execOut("1", "P 1", "Pressed"),
        execOut("2", undefined, "Released"),
      ]),
      print("P", "jump"),
      node("K2Node_FunctionEntry", "Entry", [
        member("Heal"),
        execOut("1"),
        pin("2", "Amount", "float", { out: true, links: ["Q 3"] }),
        pin("3", "Unused", "int", { out: true }),
      ]),
      printString("Q", [
        execIn("1"),
        dataIn("3", "InString", "string", "Entry 2"),
      ]),
    );
    expect(text).toBe(
      [
        "fn Input Action Event()",
        "  on Pressed:",
        "    Print String(InString=jump)",
        "",
        "fn Heal(Amount: float)",
        "  # (no body)",
      ].join("\n"),
    );
  });

  test("an input fed through nine pure nodes ends in … at the ninth", () => {
    const pure = Array.from({ length: 9 }, (_, i) =>
      node("K2Node_CallFunction", `N${i + 1}`, [
        member(`N${i + 1}`),
        dataIn("1", "In", "int", i < 8 ? `N${i + 2} 2` : undefined),
        dataOut("2", "ReturnValue", "int"),
      ]),
    );
    const text = pseudocode(beginPlay("Set 1"), setX("N1 2"), ...pure);
    expect(text.split("\n")[1]).toBe(
      "  X = N1(In=N2(In=N3(In=N4(In=N5(In=N6(In=N7(In=N8(In=…))))))))",
    );
  });
});

describe("clipboardPseudocode on odd graphs", () => {
  test("shared sub-expressions do not multiply without end", () => {
    const inputs = (from: string) =>
      Array.from({ length: 6 }, (_, k) =>
        dataIn(`${k + 1}`, `In${k}`, "int", from),
      );
    const layers = Array.from({ length: 9 }, (_, i) =>
      node("K2Node_CallFunction", `L${i}`, [
        member("Sum"),
        ...(i < 8 ? inputs(`L${i + 1} A`) : []),
        dataOut("A", "ReturnValue", "int"),
      ]),
    );
    const text = pseudocode(beginPlay("Set 1"), setX("L0 A"), ...layers);
    expect(text).toContain("…");
    expect(text.length).toBeLessThan(20_000);
  });

  test("sequences that all lead to the next one stop at the walk budget", () => {
    const sequences = Array.from({ length: 40 }, (_, i) =>
      node("K2Node_ExecutionSequence", `S${i}`, [
        execIn("1"),
        execOut("2", `S${i + 1} 1`, "then_0"),
        execOut("3", `S${i + 1} 1`, "then_1"),
      ]),
    );
    const text = pseudocode(beginPlay("S0 1"), ...sequences);
    expect(text.endsWith("\n\n# (truncated)")).toBe(true);
  });

  test("very deep nesting is cut instead of overflowing the stack", () => {
    const branches = Array.from({ length: 3000 }, (_, i) =>
      node("K2Node_IfThenElse", `B${i}`, [
        execIn("1"),
        dataIn("2", "Condition", "bool"),
        execOut("3", `B${i + 1} 1`, "then"),
        execOut("4", undefined, "else"),
      ]),
    );
    const text = pseudocode(beginPlay("B0 1"), ...branches);
    expect(text.endsWith("# (truncated)")).toBe(true);
  });
});

test.each([
  ["NewVar_0_0123456789ABCDEF0123456789abcdef", "", "NewVar"],
  ["Speed 12 0123456789ABCDEF0123456789abcdef", "", "Speed"],
  [
    "Value_0123456789ABCDEF0123456789abcdef",
    "",
    "Value 0123456789ABCDEF0123456789abcdef",
  ],
  ["K2_Target_Actor", "", "Target Actor"],
  ["self", "LOCGEN_FORMAT", "self"],
  ["self", "Target", "Target"],
  ["__", "", "__"],
])("pseudoPinLabel of %j (friendly %j) is %j", (name, friendlyName, label) => {
  const pin = {
    id: "1",
    name,
    friendlyName,
    direction: "input" as const,
    pinType: "int",
    hidden: false,
    linkedTo: [],
  };
  expect(pseudoPinLabel(pin)).toBe(label);
});

test.each([
  ["Get Player Health", "player_health"],
  ["Make  -Very- Long__Name With Many Words", "very_long_name_with_many"],
  ["+ (Int)", "int"],
  ["Get ", "result"],
])("resultVariableName of %j is %j", (displayName, name) => {
  expect(
    resultVariableName({
      id: "N",
      nodeClass: "K2Node_CallFunction",
      displayName,
      x: 0,
      y: 0,
      pins: [],
      extra: {},
    }),
  ).toBe(name);
});
