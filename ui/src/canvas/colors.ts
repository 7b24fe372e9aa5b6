// Colours of pins, wires and node headers.
import type { CanvasNodeKind } from "./types";

export const PIN_COLORS: Readonly<Record<string, string>> = {
  bool: "#c0392b",
  int: "#1abc9c",
  float: "#2ecc71",
  real: "#2ecc71",
  double: "#2ecc71",
  string: "#e91e8c",
  text: "#e91e8c",
  name: "#e67e22",
  object: "#3498db",
  class: "#3498db",
  struct: "#9b59b6",
  vector: "#e8d048",
  rotator: "#9966cc",
  exec: "#ffffff",
};

/** Execution wires stay visible on either theme. */
export function execWireColor(): string {
  return document.documentElement.getAttribute("data-theme") === "light"
    ? "#1a2030"
    : "#ffffff";
}

export function pinColor(type: string): string {
  if (type === "exec") return execWireColor();
  return PIN_COLORS[type.toLowerCase()] ?? PIN_COLORS.object;
}

const KIND_COLORS: Partial<Record<CanvasNodeKind, [string, string]>> = {
  entry: ["#b8860b", "#d4a017"],
  event: ["#991b1b", "#c0392b"],
  function: ["#1a4a8a", "#2563eb"],
  branch: ["#2d6a4f", "#40916c"],
  variable: ["#1a4a8a", "#2563eb"],
  macro: ["#5b21b6", "#7c3aed"],
  value: ["#2a3444", "#4a5878"],
};

const PLAIN = "#555";
const PURE_GLOW = "#0f766e";

const gradient = (from: string, to: string) =>
  `linear-gradient(90deg, ${from}, ${to})`;

export const NODE_HEADER_GRADIENTS: Readonly<Record<string, string>> =
  Object.fromEntries(
    Object.entries(KIND_COLORS).map(([kind, [a, b]]) => [kind, gradient(a, b)]),
  );

export const NODE_GLOW_COLORS: Readonly<Record<string, string>> =
  Object.fromEntries(
    Object.entries(KIND_COLORS).map(([kind, [, b]]) => [kind, b]),
  );

interface Colored {
  nodeType: CanvasNodeKind;
  isPure: boolean;
  primaryPinType?: string;
}

// A pure getter takes its value's colour; other pure nodes share one teal.
function pureColor(node: Colored): string | null {
  if (!node.isPure) return null;
  if (node.nodeType === "variable" && node.primaryPinType)
    return PIN_COLORS[node.primaryPinType.toLowerCase()] ?? PURE_GLOW;
  return null;
}

export function nodeHeaderBackground(node: Colored): string {
  const pure = pureColor(node);
  if (pure) return pure;
  if (node.isPure) return gradient("#134e4a", PURE_GLOW);
  return NODE_HEADER_GRADIENTS[node.nodeType] ?? PLAIN;
}

export function nodeGlowColor(node: Colored): string {
  const pure = pureColor(node);
  if (pure) return pure;
  if (node.isPure) return PURE_GLOW;
  return NODE_GLOW_COLORS[node.nodeType] ?? PLAIN;
}

/** The kind of a stored node from its node-type code and name. */
export function storedNodeKind(nodeType: string, name: string): CanvasNodeKind {
  switch (nodeType) {
    case "FEntry":
    case "FResult":
      return "entry";
    case "Ev":
      return "event";
    case "Br":
      return "branch";
    case "G":
    case "Sv":
      return "variable";
    case "Mc":
      return "macro";
  }
  const code = nodeType.toLowerCase();
  if (code.includes("entry")) return "entry";
  if (code.includes("event")) return "event";
  if (code.includes("branch")) return "branch";
  if (code.includes("variable")) return "variable";
  if (code.includes("macro")) return "macro";
  if (code.includes("knot") || code.includes("reroute")) return "value";
  if (/^EnhancedInputAction\b/.test(name)) return "event";
  return "function";
}
