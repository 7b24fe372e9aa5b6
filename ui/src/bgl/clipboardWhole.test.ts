// The editor's clipboard text read whole: object paths in every editor's form, quoted values
// that hold brackets and escaped quotes, pins that share a name, and what cannot be read named.
// Each copy is also written as BGL and read back, which must give the same pins and wires.

import { describe, expect, test } from "vitest";
import { parseClipboardText } from "./clipboard";
import { renderBGL } from "./clipboardBgl";
import { graphToBgl } from "./graphBgl";
import { readImportBgl } from "./importBgl";
import { macroCopy, withProperty } from "./testEditorCopies";
import {
  clipboardText,
  dataIn,
  dataOut,
  execIn,
  execOut,
  member,
  node,
  pin,
  printString,
  variable,
} from "./testClipboard";
import { stored, storedGraph, wire } from "./testGraph";
import type { ClipboardGraph } from "./types";

/** Every pin as "<node title>/<in|out> <name> #<n-th of that name on the node>". */
function pinNames(
  nodes: { title: string; pins: { dir: string; name: string }[] }[],
) {
  return nodes.map((n) => {
    const seen = new Map<string, number>();
    return n.pins.map((p) => {
      const k = (seen.get(p.name) ?? 0) + 1;
      seen.set(p.name, k);
      return `${n.title}/${p.dir} ${p.name} #${k}`;
    });
  });
}

/** The copy as the user sees it: pins by label, wires between them. */
function seenInCopy(graph: ClipboardGraph) {
  const nodes = graph.nodes.map((n) => ({
    title: n.displayName,
    pins: n.pins.map((p) => ({
      dir: p.direction,
      name: p.friendlyName || p.name.replaceAll("_", " ").trim(),
    })),
  }));
  const names = pinNames(nodes);
  const pinOf = new Map<string, string>();
  graph.nodes.forEach((n, i) =>
    n.pins.forEach((p, k) => pinOf.set(`${n.id}\n${p.id}`, names[i][k])),
  );
  return {
    // BGL writes nodes in the order of their places.
    pins: names.flat().sort(),
    wires: graph.edges
      .map(
        (e) =>
          `${pinOf.get(`${e.fromNode}\n${e.fromPin}`)} > ${pinOf.get(`${e.toNode}\n${e.toPin}`)}`,
      )
      .sort(),
  };
}

/** The same, from BGL read back by the import tool's reader. */
function seenInBgl(text: string) {
  const { graph, unread } = readImportBgl(text);
  const nodes = graph.nodes.map((n) => ({
    title: n.name,
    pins: n.pins.map((p) => ({ dir: p.direction, name: p.name })),
  }));
  const names = pinNames(nodes);
  const pinOf = new Map<string, string>();
  graph.nodes.forEach((n, i) =>
    n.pins.forEach((p, k) => pinOf.set(p.bgl_id, names[i][k])),
  );
  return {
    pins: names.flat().sort(),
    wires: graph.edges
      .map((e) => `${pinOf.get(e.from_bgl_id)} > ${pinOf.get(e.to_bgl_id)}`)
      .sort(),
    unread,
  };
}

const readBackWhole = (graph: ClipboardGraph) => {
  expect(seenInBgl(renderBGL(graph.nodes, graph.edges))).toEqual({
    ...seenInCopy(graph),
    unread: [],
  });
};

const STANDARD_MACROS =
  "/Engine/EditorBlueprintResources/StandardMacros.StandardMacros";

describe("an object path reads the same in every editor's form", () => {
  // The forms before 5.1, then the whole reference quoted as 5.1 and later write it.
  test.each([
    {
      kind: "a macro graph",
      forms: [
        `EdGraph'${STANDARD_MACROS}:ForEachLoop'`,
        `/Script/Engine.EdGraph'"${STANDARD_MACROS}:ForEachLoop"'`,
        `"/Script/Engine.EdGraph'${STANDARD_MACROS}:ForEachLoop'"`,
      ].map((path) => macroCopy(path)),
      title: "For Each Loop",
    },
    {
      kind: "a cast's class",
      forms: [
        "TargetType=Class'/Script/Engine.Character'",
        `TargetType=/Script/CoreUObject.Class'"/Script/Engine.Character"'`,
        `TargetType="/Script/CoreUObject.Class'/Script/Engine.Character'"`,
      ].map((p) => withProperty("K2Node_DynamicCast", p)),
      title: "Cast To Character",
    },
    {
      kind: "a cast's Blueprint class",
      forms: [
        `TargetType=/Script/Engine.BlueprintGeneratedClass'"/Game/X/BP_Player.BP_Player_C"'`,
        `TargetType="/Script/Engine.BlueprintGeneratedClass'/Game/X/BP_Player.BP_Player_C'"`,
      ].map((p) => withProperty("K2Node_DynamicCast", p)),
      title: "Cast To BP_Player",
    },
    {
      kind: "a broken struct",
      forms: [
        "StructType=ScriptStruct'/Script/Engine.HitResult'",
        `StructType=/Script/CoreUObject.ScriptStruct'"/Script/Engine.HitResult"'`,
        `StructType="/Script/CoreUObject.ScriptStruct'/Script/Engine.HitResult'"`,
      ].map((p) => withProperty("K2Node_BreakStruct", p)),
      title: "Break HitResult",
    },
    {
      kind: "a made struct of the project",
      forms: [
        `StructType=/Script/Engine.UserDefinedStruct'"/Game/Data/S_Item.S_Item"'`,
        `StructType="/Script/Engine.UserDefinedStruct'/Game/Data/S_Item.S_Item'"`,
      ].map((p) => withProperty("K2Node_MakeStruct", p)),
      title: "Make S_Item",
    },
  ])("$kind: $title", ({ forms, title }) => {
    for (const form of forms) {
      const graph = parseClipboardText(clipboardText(form));
      expect(graph.nodes.map((n) => n.displayName)).toEqual([title]);
      expect(renderBGL(graph.nodes, graph.edges)).toContain(`"${title}"`);
    }
  });

  test.each([
    {
      value: "the class a node makes",
      forms: [
        `Class=/Script/Engine.BlueprintGeneratedClass'"/Game/AI/BP_Guard.BP_Guard_C"'`,
        `Class="/Script/Engine.BlueprintGeneratedClass'/Game/AI/BP_Guard.BP_Guard_C'"`,
      ].map((p) =>
        node("K2Node_SpawnActorFromClass", "Spawn", [
          p,
          pin("B1", "Class", "class"),
        ]),
      ),
    },
    {
      value: "a pin's object",
      forms: [
        `DefaultObject="/Game/AI/BP_Guard.BP_Guard_C",`,
        `DefaultObject="/Script/Engine.BlueprintGeneratedClass'/Game/AI/BP_Guard.BP_Guard_C'",`,
      ].map((p) =>
        node("K2Node_SpawnActorFromClass", "Spawn", [
          pin("B1", "Class", "class", { props: p }),
        ]),
      ),
    },
  ])("$value", ({ forms }) => {
    for (const form of forms) {
      const graph = parseClipboardText(clipboardText(form));
      expect(graph.nodes[0].pins[0].defaultValue).toBe("BP Guard");
    }
  });

  test("a class of the engine makes no Class pin default in either form", () => {
    for (const form of [
      `Class=/Script/CoreUObject.Class'"/Script/Engine.Actor"'`,
      `Class="/Script/CoreUObject.Class'/Script/Engine.Actor'"`,
    ]) {
      const graph = parseClipboardText(
        clipboardText(
          node("K2Node_SpawnActorFromClass", "Spawn", [
            form,
            pin("B1", "Class", "class"),
          ]),
        ),
      );
      expect(graph.nodes[0].pins[0].defaultValue).toBeUndefined();
    }
  });
});

describe("a quoted value holds brackets, commas and escaped quotes whole", () => {
  // A Print String whose text is the value, fed by a getter, with its later pins and wires.
  const copy = (written: string) =>
    clipboardText(
      node("K2Node_VariableGet", "Get", [
        variable("Greeting"),
        dataOut("A1", "Greeting", "string"),
      ]),
      printString("Print", [
        execIn("B1"),
        dataIn(
          "B2",
          "InString",
          "string",
          "Get A1",
          `DefaultValue="${written}",`,
        ),
        pin("B3", "bPrintToScreen", "bool", { props: 'DefaultValue="true",' }),
        pin("B4", "Duration", "real", { props: 'DefaultValue="2.000000",' }),
        execOut("B5", "Next C1"),
      ]),
      printString("Next", [execIn("C1")]),
    );

  test.each([
    { written: "Hello :)", value: "Hello :)" },
    { written: "Hello (world", value: "Hello (world" },
    { written: "a,b)c", value: "a,b)c" },
    { written: 'say \\"hi\\"', value: 'say "hi"' },
    { written: "C:\\\\Temp\\\\", value: "C:\\Temp\\" },
  ])("$written", ({ written, value }) => {
    const graph = parseClipboardText(copy(written));
    const print = graph.nodes[1];
    expect(print.pins.map((p) => p.name)).toEqual([
      "execute",
      "InString",
      "bPrintToScreen",
      "Duration",
      "then",
    ]);
    expect(print.pins[1].defaultValue).toBe(value);
    expect(print.pins[3].defaultValue).toBe("2.000000");
    expect(graph.edges.map((e) => e.id)).toEqual([
      "Get:A1→Print:B2",
      "Print:B5→Next:C1",
    ]);
    readBackWhole(graph);
  });

  test("a default is written whole into BGL and read back as it was", () => {
    const graph = parseClipboardText(
      clipboardText(
        printString("Print", [
          dataIn(
            "B2",
            "InString",
            "string",
            undefined,
            'DefaultValue="say \\"hi\\" (a,b)",',
          ),
        ]),
      ),
    );
    const { graph: read } = readImportBgl(renderBGL(graph.nodes, graph.edges));
    expect(read.nodes[0].pins[0].default_value).toBe('say "hi" (a,b)');
  });
});

describe("pins of one name stay apart, each with its own wires", () => {
  test.each([
    {
      name: "an exec and an integer Error",
      copy: clipboardText(
        node("K2Node_AsyncAction", "Async", [
          member("LoadThing"),
          execIn("A1"),
          execOut("A2", "PrintA B1", "Error"),
          pin("A3", "Error", "int", { out: true }),
        ]),
        printString("PrintA", [execIn("B1")]),
        printString("PrintB", [
          execIn("C1"),
          dataIn("C2", "InString", "string", "Async A3"),
        ]),
      ),
    },
    {
      name: "two pins shown as On QRReady",
      copy: clipboardText(
        node("K2Node_CustomEvent", "Ev", [
          'CustomFunctionName="QRReady"',
          pin("E1", "OutputDelegate", "delegate", {
            out: true,
            links: ["Bind D2"],
          }),
        ]),
        node("K2Node_AddDelegate", "Bind", [
          execIn("D1"),
          pin("D2", "Delegate", "delegate", {
            links: ["Ev E1"],
            props:
              'PinFriendlyName=NSLOCTEXT("K2Node", "Event", "On QRReady"),',
          }),
          pin("D3", "OnQRReady", "exec", {
            out: true,
            links: ["PrintA B1"],
            props: 'PinFriendlyName="On QRReady",',
          }),
        ]),
        printString("PrintA", [execIn("B1")]),
      ),
    },
    {
      name: "blank labels, UE 4's Increment Int and a material node's outputs",
      copy: clipboardText(
        node("K2Node_MacroInstance", "Incr", [
          `MacroGraphReference=(MacroGraph=EdGraph'${STANDARD_MACROS}:IncrementInt')`,
          execIn("F1", ""),
          dataIn("F2", "Value", "int"),
          execOut("F3", "PrintA B1", ""),
          pin("F4", "", "int", { out: true }),
        ]),
        printString("PrintA", [
          execIn("B1"),
          dataIn("B2", "InString", "string", "Incr F4"),
        ]),
        node("MaterialGraphNode", "Mat", [
          pin("M1", "", "float", { out: true }),
          pin("M2", "", "float", { out: true }),
        ]),
        node("MaterialGraphNode", "Mul", [
          dataIn("N1", "A", "float", "Mat M1"),
          dataIn("N2", "B", "float", "Mat M2"),
        ]),
      ),
    },
  ])("$name", ({ copy }) => {
    const graph = parseClipboardText(copy);
    expect(graph.edges.length).toBeGreaterThanOrEqual(2);
    readBackWhole(graph);
  });

  test("a stored graph's pins of one name read back apart too", () => {
    const graph = storedGraph([
      stored("a", "F", "Load", [
        ["out", "exec", "Error"],
        ["out", "int", "Error"],
      ]),
      stored("b", "F", "Print", [
        ["in", "exec", "execute"],
        ["in", "string", "In"],
      ]),
    ]);
    graph.nodes[0].pins[1].id = "a:Error2";
    graph.edges = [wire("a:Error", "b:execute"), wire("a:Error2", "b:In")];
    const { graph: read, unread } = readImportBgl(graphToBgl(graph, "F"));
    expect(unread).toEqual([]);
    const [error, errorCode] = read.nodes[0].pins;
    expect([error.name, errorCode.name]).toEqual(["Error", "Error"]);
    expect(read.edges.map((e) => e.from_bgl_id)).toEqual([
      error.bgl_id,
      errorCode.bgl_id,
    ]);
  });

  test("BGL written before, naming one pin twice, still reads and says the merge", () => {
    const text = [
      "# BGL v2.0",
      "",
      '[Load_1] F "Load" @ 0,0',
      '  out exec "Error" -> Print_1.execute',
      '  out S int "Error" -> Print_1.In',
      "",
      '[Print_1] F "Print" @ 300,0',
      '  in exec "execute"',
      '  in S string "In"',
    ].join("\n");
    const { graph, unread } = readImportBgl(text);
    expect(graph.nodes.map((n) => n.pins.length)).toEqual([1, 2]);
    expect(graph.edges).toHaveLength(2);
    expect(unread).toEqual(['line 5: out S int "Error" -> Print_1.In']);
  });
});

describe("nothing is left out without a word", () => {
  const comment =
    'Begin Object Class=/Script/UnrealEd.EdGraphNode_Comment Name="EdGraphNode_Comment_0"\n   NodeComment="Set \\"up\\" here"\n   NodeGuid=0123\nEnd Object';

  test("a paste cut short keeps its last node as far as it goes, and says so", () => {
    const whole = clipboardText(
      node("K2Node_Event", "Ev", [
        'CustomFunctionName="Go"',
        execOut("A1", "Print B1"),
      ]),
      printString("Print", [
        execIn("B1"),
        dataIn("B2", "InString", "string", undefined, 'DefaultValue="Hi",'),
      ]),
    );
    // Cut inside the last pin of the last node.
    const cut = whole.slice(0, whole.indexOf('DefaultValue="Hi"') + 10);
    const graph = parseClipboardText(cut);
    expect(graph.nodes.map((n) => [n.id, n.pins.map((p) => p.name)])).toEqual([
      ["Ev", ["then"]],
      ["Print", ["execute"]],
    ]);
    expect(graph.edges).toHaveLength(1);
    expect(graph.leftOut).toEqual([
      "the text ends inside a node: Print lacks what followed the cut",
    ]);
    expect(renderBGL(graph.nodes, graph.edges, graph.leftOut)).toContain(
      "# (the text ends inside a node: Print lacks what followed the cut)",
    );
  });

  test("a plug-in's node is read with its pins and wires; comment boxes and other objects are named", () => {
    const graph = parseClipboardText(
      clipboardText(
        node("K2Node_Event", "Ev", [
          'CustomFunctionName="Go"',
          execOut("A1", "K2Node_CallJavaFunction_0 DA1"),
        ]),
        comment,
        [
          'Begin Object Class=/Script/JavaBridge.CallJavaNode Name="K2Node_CallJavaFunction_0"',
          "   NodePosX=300",
          "   NodeGuid=4567",
          '   CustomProperties Pin (PinId=DA1,PinName="execute",PinType.PinCategory="exec",LinkedTo=(Ev A1,),)',
          '   CustomProperties Pin (PinId=DA2,PinName="Result",Direction="EGPD_Output",PinType.PinCategory="string",LinkedTo=(Print B2,),)',
          "End Object",
        ].join("\n"),
        'Begin Object Class=/Script/Engine.Actor Name="Stray"\nEnd Object',
        printString("Print", [
          execIn("B1"),
          dataIn("B2", "InString", "string", "K2Node_CallJavaFunction_0 DA2"),
        ]),
      ),
    );
    expect(graph.nodes.map((n) => n.displayName)).toEqual([
      "Go",
      "Call Java Node",
      "Print String",
    ]);
    expect(graph.edges).toHaveLength(2);
    expect(graph.leftOut).toEqual([
      '2 nodes not read: comment box "Set "up" here", Stray (Actor)',
    ]);
    readBackWhole(graph);
    expect(renderBGL(graph.nodes, graph.edges, graph.leftOut)).toContain(
      '# (2 nodes not read: comment box "Set "up" here", Stray (Actor))',
    );
  });

  test("a copy read whole says nothing", () => {
    const graph = parseClipboardText(
      clipboardText(printString("Print", [execIn("B1")])),
    );
    expect(graph.leftOut).toEqual([]);
    expect(renderBGL(graph.nodes, graph.edges, graph.leftOut)).not.toContain(
      "not read",
    );
  });
});
