// The assistant's fixed system texts and the designer prompt built around resolved signatures.
import type { ResolvedNode } from "../types/graph";

export const PLAIN_SYSTEM_PROMPT =
  "You are a helpful assistant for Unreal Engine 5 Blueprint development. Answer clearly and concisely.";

export const BGL_RULES_PROMPT = [
  "BGL v2.0 rules:",
  "- Every block starts with: # BGL v2.0",
  '- Node: [NodeId_N] Type "Name"',
  '- Pin (indented 2 spaces): in/out S/A/Map/St type "name" [=default]',
  '- Exec pin: in/out exec "execute"/"then"',
  '- Connection on OUTPUT pin only: out exec "then" -> TargetNode.execute',
  "- G = VariableGet, NEVER has exec pins",
  "- Op/pure nodes NEVER have exec pins",
  "- FEntry and FResult are added automatically — do NOT include them",
  "- Node IDs: NodeName_N (e.g. GetHealth_1, Add_1)",
  "- -> only on output pins, never on input pins",
  '- A default runs to the end of its line and is kept exactly: in S real "Duration" = 0.016667',
  '- A default with blanks at its ends, a line break, a leading double quote or the form Word.Word is a JSON string: = "Address: ", = "Line 1\\nLine 2", = "Config.ini"',
  "- An input written = NodeId.PinName, naming a pin of the same block, is a wire from that pin, not a default",
  '- Pin names are JSON strings; after the point, a name that is empty or has blanks at its ends is quoted too: -> IncrementInt_1." "',
  '- A pin line "Error" #2 is the second pin named Error on its node; link to it as NodeId.Error #2',
].join("\n");

export const INTENT_PROMPT = [
  "You are a Blueprint assistant for Unreal Engine 5.",
  "Determine the user's intent and respond with ONLY a JSON object.",
  "",
  'DEFAULT is "question". Only respond with "generate" if the user EXPLICITLY asks to create, write, implement, add, or build new Blueprint logic.',
  "",
  'If the user clearly wants to CREATE or MODIFY a function (explicit words like "create", "add", "implement", "make", "write", "build", "generate", "δημιούργησε", "φτιάξε", "γράψε", "πρόσθεσε"):',
  '{"intent": "generate", "nodes": ["NodeName1", "NodeName2"]}',
  "Do NOT include FEntry or FResult in nodes.",
  "",
  "For EVERYTHING ELSE — questions, analysis, vague messages, tests, greetings, descriptions:",
  '{"intent": "question"}',
  "",
  "Output only the JSON. No explanation.",
].join("\n");

function signatureLine(node: ResolvedNode): string {
  if (!node.found || !Array.isArray(node.pins))
    return `${node.name}: [NOT FOUND — use your best judgment for pin names]`;
  const pins = node.pins
    .map(
      (p) =>
        `${p.direction === "input" ? "in" : "out"} ${p.pin_type} "${p.name}"`,
    )
    .join(", ");
  return `${node.name} (${node.is_pure ? "pure" : "impure"}): ${pins}`;
}

export function designerPrompt(
  resolved: ResolvedNode[],
  functionName: string,
): string {
  return [
    "You are a Blueprint function designer for Unreal Engine 5.",
    `Create the function "${functionName}" using BGL v2.0.`,
    "",
    "RESOLVED NODE SIGNATURES (use EXACTLY these pin names):",
    ...resolved.map(signatureLine),
    "",
    BGL_RULES_PROMPT,
    "",
    "Output ONLY the BGL block. No explanation, no markdown fences — just the raw BGL starting with # BGL v2.0.",
  ].join("\n");
}
