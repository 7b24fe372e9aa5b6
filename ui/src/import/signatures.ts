// Node signatures as the node search shows them, and the BGL snippet of one.

import type { SignatureMatch } from "../types/graph";

export interface SignaturePin {
  name: string;
  direction: string;
  pin_type: string;
}

export interface SignatureResult {
  func_name: string;
  node_type: string | null;
  is_pure: boolean;
  pins: SignaturePin[];
}

export const NODE_TYPE_TEXT_CLASSES: Record<string, string> = {
  F: "text-sky-400",
  G: "text-teal-400",
  Op: "text-orange-400",
  Br: "text-yellow-400",
  Sv: "text-purple-400",
  Mc: "text-pink-400",
  FEntry: "text-fg3",
  FResult: "text-fg3",
  Ev: "text-red-400",
};

export const PIN_TYPE_TEXT_CLASSES: Record<string, string> = {
  bool: "text-red-300",
  int: "text-teal-400",
  float: "text-green-300",
  real: "text-green-300",
  string: "text-pink-400",
  object: "text-sky-400",
  struct: "text-purple-400",
  exec: "text-fg3",
  any: "text-fg3",
};

export const DIM_TEXT_CLASS = "text-fg3";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// The plug-in wrote this JSON; anything that is not a list of pin objects counts as no pins.
function parsePins(pinsJson: string): SignaturePin[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(pinsJson);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed
    .filter((p): p is Record<string, unknown> => !!p && typeof p === "object")
    .map((p) => ({
      name: text(p.name),
      direction: text(p.direction),
      pin_type: text(p.pin_type),
    }));
}

export function toSignatureResult(match: SignatureMatch): SignatureResult {
  return {
    func_name: match.func_name,
    node_type: match.node_type || null,
    is_pure: match.is_pure,
    pins: parsePins(match.pins_json),
  };
}

export const nodeTypeCode = (result: SignatureResult) =>
  result.node_type ?? "F";

const dataPins = (result: SignatureResult, direction: string) =>
  result.pins.filter((p) => p.direction === direction && p.pin_type !== "exec");

export const dataInputs = (result: SignatureResult) =>
  dataPins(result, "input");
export const dataOutputs = (result: SignatureResult) =>
  dataPins(result, "output");

/** The signature as BGL lines: its node line, then its pins in BGL v2.0 form. */
export function signatureBglSnippet(result: SignatureResult): string {
  const impure = !result.is_pure;
  const lines = [
    `[${result.func_name.replace(/\s+/g, "_")}_1] ${nodeTypeCode(result)} "${result.func_name}"`,
  ];
  if (impure) lines.push('  in  exec "execute"');
  for (const pin of dataInputs(result))
    lines.push(`  in  S ${pin.pin_type} "${pin.name}"`);
  if (impure) lines.push('  out exec "then"');
  for (const pin of dataOutputs(result))
    lines.push(`  out S ${pin.pin_type} "${pin.name}"`);
  return lines.join("\n");
}
