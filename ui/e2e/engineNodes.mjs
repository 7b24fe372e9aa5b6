// Graphs as an engine's editor gives them: a trace call with ten inputs that carry defaults and
// twenty outputs with long names, a spawn call whose one output shares no row with an input, a
// function pasted as editor text whose BGL links calls by "->", and a graph 13,000 by 28,000
// units across.
import { pin } from "./workspaceFixture.mjs";

const TRACE_INPUTS = [
  ["World Context", "object", "self"],
  ["Start", "vector", "0,0,0"],
  ["End", "vector", "0,0,-1000"],
  ["Object Types", "byte", "ObjectTypeQuery1"],
  ["Trace Complex", "bool", "false"],
  ["Actors To Ignore", "object", "None"],
  ["Draw Debug Type", "byte", "ForDuration"],
  ["Ignore Self", "bool", "true"],
  ["Trace Color", "struct", "(R=1,G=0,B=0,A=1)"],
  ["Draw Time", "float", "5.000000"],
];
const TRACE_OUTPUTS = [
  "Out Hit Blocking Hit",
  "Out Hit Initial Overlap",
  "Out Hit Time",
  "Out Hit Distance",
  "Out Hit Location",
  "Out Hit Impact Point",
  "Out Hit Normal",
  "Out Hit Impact Normal",
  "Out Hit Physical Material",
  "Out Hit Hit Actor",
  "Out Hit Hit Component",
  "Out Hit Hit Bone Name",
  "Out Hit Bone Name Of The Component That Was Hit",
  "Out Hit Hit Item Index Within The Instanced Component",
  "Out Hit Face Index Of The Triangle That Was Struck",
  "Out Hit Trace Start Location In World Space",
  "Out Hit Trace End Location In World Space",
  "Out Hit Element Index Of The Physics Body Element",
  "Out Hit My Bone Name On The Tracing Skeletal Mesh",
  "Return Value",
];

/** The labels the canvas must draw whole: pin names, then defaults as the pins show them. */
export const ENGINE_LABELS = [
  ...TRACE_INPUTS.map(([name]) => name),
  ...TRACE_OUTPUTS,
  "Spawn Transform",
  "Collision Handling Override",
];

export function engineFunction() {
  const trace = {
    id: "eng-trace",
    node_type: "F",
    name: "Line Trace Single For Objects",
    x: 320,
    y: 0,
    pins: [
      pin("eng-trace-exec", "execute", "input", "exec"),
      ...TRACE_INPUTS.map(([name, type, value], i) =>
        pin(`eng-trace-in${i}`, name, "input", type, { default_value: value }),
      ),
      pin("eng-trace-then", "then", "output", "exec"),
      ...TRACE_OUTPUTS.map((name, i) =>
        pin(`eng-trace-out${i}`, name, "output", i < 2 ? "bool" : "struct"),
      ),
    ],
  };
  const spawn = {
    id: "eng-spawn",
    node_type: "F",
    name: "SpawnActor BP Enemy",
    x: 1100,
    y: 0,
    pins: [
      pin("eng-spawn-exec", "execute", "input", "exec"),
      pin("eng-spawn-then", "then", "output", "exec"),
      pin("eng-spawn-class", "Class", "input", "class", {
        default_value: "BP_Enemy_C",
      }),
      pin("eng-spawn-ret", "Return Value", "output", "object"),
      pin("eng-spawn-where", "Spawn Transform", "input", "struct"),
      pin("eng-spawn-coll", "Collision Handling Override", "input", "byte", {
        default_value: "Default",
      }),
      pin("eng-spawn-owner", "Owner", "input", "object"),
    ],
  };
  const entry = {
    id: "eng-entry",
    node_type: "FEntry",
    name: "Fire Weapon",
    x: 0,
    y: 0,
    pins: [pin("eng-entry-then", "then", "output", "exec")],
  };
  const edge = (from_node, from_pin, to_node, to_pin) => ({
    from_node,
    from_pin,
    to_node,
    to_pin,
  });
  return {
    name: "FireWeapon",
    nodes: [entry, trace, spawn],
    edges: [
      edge("eng-entry", "eng-entry-then", "eng-trace", "eng-trace-exec"),
      edge("eng-trace", "eng-trace-then", "eng-spawn", "eng-spawn-exec"),
      edge("eng-trace", "eng-trace-out4", "eng-spawn", "eng-spawn-where"),
      edge("eng-trace", "eng-trace-out9", "eng-spawn", "eng-spawn-owner"),
    ],
  };
}

const pinLine = (id, name, category, more = "") =>
  `   CustomProperties Pin (PinId=${id},PinName="${name}",PinType.PinCategory="${category}",${more}PersistentGuid=00000000000000000000000000000000,bHidden=False,)`;
const OUT = 'Direction="EGPD_Output",';
const block = (nodeClass, name, [x, y], lines) => [
  `Begin Object Class=/Script/BlueprintGraph.${nodeClass} Name="${name}"`,
  `   NodePosX=${x}`,
  `   NodePosY=${y}`,
  ...lines,
  "End Object",
];

/**
 * Four nodes of editor text: two execution links and one data link into the two Set Actor
 * Location calls; the BGL tab shows the first two as "→", the data link as "->".
 */
export const PASTED_TEXT = [
  ...block(
    "K2Node_FunctionEntry",
    "K2Node_FunctionEntry_0",
    [0, 0],
    [
      pinLine(
        "E1",
        "then",
        "exec",
        `${OUT}LinkedTo=(K2Node_CallFunction_0 C00,),`,
      ),
    ],
  ),
  ...block(
    "K2Node_VariableGet",
    "K2Node_VariableGet_0",
    [0, 200],
    [
      '   VariableReference=(MemberName="TargetSpot",bSelfContext=True)',
      pinLine(
        "D1",
        "TargetSpot",
        "struct",
        `${OUT}LinkedTo=(K2Node_CallFunction_0 C02,),`,
      ),
    ],
  ),
  ...[0, 1].flatMap((i) =>
    block(
      "K2Node_CallFunction",
      `K2Node_CallFunction_${i}`,
      [400 * (i + 1), 0],
      [
        '   FunctionReference=(MemberName="K2_SetActorLocation")',
        pinLine(`C${i}0`, "execute", "exec"),
        pinLine(
          `C${i}1`,
          "then",
          "exec",
          i === 0 ? `${OUT}LinkedTo=(K2Node_CallFunction_1 C10,),` : OUT,
        ),
        pinLine(
          `C${i}2`,
          "NewLocation",
          "struct",
          i === 0 ? "LinkedTo=(K2Node_VariableGet_0 D1,)," : "",
        ),
      ],
    ),
  ),
  "",
].join("\n");
export const PASTED_NODES = 4;

/** The reading checks' Blueprint: the engine call, the pasted text and the vast graph. */
export const readingBlueprint = (project) => ({
  project,
  blueprint: "BP_Rifle",
  functions: [
    engineFunction(),
    { name: "Pasted", content: PASTED_TEXT },
    vastFunction(),
  ],
});

/** 50 calls on a grid 12,800 units wide and 27,900 high: the whole graph needs a zoom under 5 %. */
export function vastFunction() {
  const nodes = [];
  for (let i = 0; i < 50; i++)
    nodes.push({
      id: `vast-${i}`,
      node_type: i === 0 ? "FEntry" : "F",
      name: `Step ${i}`,
      x: (i % 5) * 3200,
      y: Math.floor(i / 5) * 3100,
      pins: [
        pin(`vast-${i}-in`, "execute", "input", "exec"),
        pin(`vast-${i}-out`, "then", "output", "exec"),
      ],
    });
  return { name: "Vast", nodes, edges: [] };
}
