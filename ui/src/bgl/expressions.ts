// Data inputs of a clipboard graph resolved into nested expressions for the pseudocode.

import { shownValue, usableFriendlyName } from "./text";
import type { ClipboardEdge, ClipboardNode, ClipboardPin } from "./types";

const MAX_DEPTH = 8;
// Shared sub-expressions can multiply an expression's length at every level; past this many
// characters it is cut, so an odd graph cannot make the text explode.
const MAX_EXPRESSION = 4000;

/** The label pseudocode shows for a pin: friendly name or name, without generated suffixes. */
export function pseudoPinLabel(pin: ClipboardPin): string {
  const first = usableFriendlyName(pin.friendlyName)
    ? pin.friendlyName
    : pin.name;
  const label = withoutGeneratedSuffix(first)
    .replace(/^K2_/, "")
    .replaceAll("_", " ")
    .trim();
  return label || first;
}

/** Drops a trailing "_<digits>_<32 hex digits>" (underscores or blanks around the digits). */
function withoutGeneratedSuffix(text: string): string {
  const hexStart = text.length - 32;
  if (hexStart < 3 || !/^[0-9a-fA-F]{32}$/.test(text.slice(hexStart)))
    return text;
  const isSeparator = (i: number) => text[i] === "_" || text[i] === " ";
  const isDigitAt = (i: number) => text[i] >= "0" && text[i] <= "9";
  let i = hexStart - 1;
  const runBack = (test: (i: number) => boolean) => {
    const from = i;
    while (i >= 0 && test(i)) i--;
    return i < from;
  };
  if (!runBack(isSeparator) || !runBack(isDigitAt) || !runBack(isSeparator))
    return text;
  return text.slice(0, i + 1);
}

/** The operator an operator title stands for; the title itself when none is recognised. */
export function operatorSymbol(title: string): string {
  const t = title.toLowerCase();
  const has = (...parts: string[]) => parts.some((p) => t.includes(p));
  if (has("add", "+ ")) return "+";
  if (has("subtract", "- ")) return "-";
  if (has("multiply", "* ")) return "*";
  if (has("divide", "/ ")) return "/";
  if (has("equalequal", "== (") || t === "==") return "==";
  if (has("notequal", "!= (") || t === "!=") return "!=";
  if (has("greater_equal", ">= (") || t === ">=") return ">=";
  if (has("less_equal", "<= (") || t === "<=") return "<=";
  if (has("greater", "> (") || t === ">") return ">";
  if (has("less", "< (") || t === "<") return "<";
  if (has("and") || t === "&&") return "&&";
  if (has(" or ") || t === "||") return "||";
  if (has("not") || t === "!") return "!";
  if (has("modulo", "% (")) return "%";
  if (t === "min" || t.startsWith("min (")) return "min";
  if (t === "max" || t.startsWith("max (")) return "max";
  return title;
}

/** A variable name for a call's result: "Get Player Health" → "player_health". */
export function resultVariableName(node: ClipboardNode): string {
  // Other characters become "_", runs of it become one and none is kept at either end.
  const words = node.displayName
    .replace(/^(get|set|call|make|break) /i, "")
    .split(/[^A-Za-z0-9]+/);
  const name = words
    .filter((w) => w !== "")
    .join("_")
    .slice(0, 24)
    .toLowerCase();
  return name || "result";
}

export const isExec = (pin: ClipboardPin) => pin.pinType === "exec";
export const isDataInput = (pin: ClipboardPin) =>
  pin.direction === "input" && !isExec(pin);
export const isDataOutput = (pin: ClipboardPin) =>
  pin.direction === "output" && !isExec(pin);

/** The class a cast node casts to. */
export function castTargetName(node: ClipboardNode): string {
  for (const pin of node.pins) {
    if (!isDataOutput(pin)) continue;
    const as = /^as\s+/i.exec(pseudoPinLabel(pin));
    if (as) return pseudoPinLabel(pin).slice(as[0].length);
  }
  return node.displayName.replace(/^cast (to )?/i, "").trim() || "Object";
}

const isTargetPin = (pin: ClipboardPin) =>
  pin.name.toLowerCase() === "self" ||
  pseudoPinLabel(pin).toLowerCase() === "target";

/** Lookups over one clipboard graph: nodes, pins and the wires between them. */
export class ClipboardIndex {
  private readonly nodes = new Map<string, ClipboardNode>();
  private readonly pins = new Map<string, ClipboardPin>();
  private readonly leaving = new Map<string, ClipboardEdge[]>();
  private readonly entering = new Map<string, ClipboardEdge>();
  private readonly execLeaving = new Map<ClipboardNode, ClipboardEdge[]>();
  private readonly leavingByPin = new Map<
    ClipboardNode,
    Map<string, ClipboardEdge>
  >();

  constructor(nodes: ClipboardNode[], edges: ClipboardEdge[]) {
    for (const node of nodes) {
      if (!this.nodes.has(node.id)) this.nodes.set(node.id, node);
      for (const pin of node.pins)
        if (!this.pins.has(pin.id)) this.pins.set(pin.id, pin);
    }
    for (const edge of edges) {
      const list = this.leaving.get(edge.fromNode);
      if (list) list.push(edge);
      else this.leaving.set(edge.fromNode, [edge]);
      this.entering.set(edge.toPin, edge);
    }
  }

  node(id: string): ClipboardNode | undefined {
    return this.nodes.get(id);
  }

  /** The first pin with this id in node order. */
  pin(id: string): ClipboardPin | undefined {
    return this.pins.get(id);
  }

  /** The edges leaving a node, in edge order. */
  edgesFrom(node: ClipboardNode): ClipboardEdge[] {
    return this.leaving.get(node.id) ?? [];
  }

  /** The first edge, in edge order, that leaves the node from this pin. */
  edgeFromPin(node: ClipboardNode, pinId: string): ClipboardEdge | undefined {
    let byPin = this.leavingByPin.get(node);
    if (!byPin) {
      byPin = new Map();
      for (const edge of this.edgesFrom(node))
        if (!byPin.has(edge.fromPin)) byPin.set(edge.fromPin, edge);
      this.leavingByPin.set(node, byPin);
    }
    return byPin.get(pinId);
  }

  /** The edge ending at a pin; the last one when several do. */
  edgeTo(pinId: string): ClipboardEdge | undefined {
    return this.entering.get(pinId);
  }

  /** The edges leaving a node from its execution pins. */
  execEdgesFrom(node: ClipboardNode): ClipboardEdge[] {
    let edges = this.execLeaving.get(node);
    if (!edges) {
      const execPins = new Set(node.pins.filter(isExec).map((p) => p.id));
      edges = this.edgesFrom(node).filter((e) => execPins.has(e.fromPin));
      this.execLeaving.set(node, edges);
    }
    return edges;
  }
}

/** Turns data inputs into expressions, looking back through the wires up to eight levels. */
export class ExpressionResolver {
  readonly index: ClipboardIndex;
  private readonly resolved = new Map<string, string>();

  constructor(nodes: ClipboardNode[], edges: ClipboardEdge[]) {
    this.index = new ClipboardIndex(nodes, edges);
  }

  resolveInput(pinId: string, depth: number): string {
    if (depth > MAX_DEPTH) return "…";
    const edge = this.index.edgeTo(pinId);
    if (edge) return this.resolveNode(edge.fromNode, edge.fromPin, depth + 1);
    const pin = this.index.pin(pinId);
    if (!pin) return "?";
    if (pin.defaultValue !== undefined && pin.defaultValue !== "()")
      return shownValue(pin.defaultValue, pin.pinType);
    if (pin.pinType === "object" && isTargetPin(pin)) return "self";
    if (
      pin.pinType === "int" ||
      pin.pinType === "float" ||
      pin.pinType === "real"
    )
      return "0";
    if (pin.pinType === "bool") return "false";
    return "?";
  }

  resolveNode(nodeId: string, pinId: string, depth: number): string {
    if (depth > MAX_DEPTH) return "…";
    // Results are remembered: a node shared by many inputs is resolved once per depth.
    const key = `${nodeId}\n${pinId}\n${depth}`;
    let text = this.resolved.get(key);
    if (text === undefined) {
      text = this.nodeExpression(nodeId, pinId, depth);
      if (text.length > MAX_EXPRESSION)
        text = text.slice(0, MAX_EXPRESSION) + "…";
      this.resolved.set(key, text);
    }
    return text;
  }

  buildCallExpr(node: ClipboardNode, pinId: string, depth: number): string {
    const pin = node.pins.find((p) => p.id === pinId);
    const suffix =
      pin && pin.name !== "ReturnValue" && pin.name !== "return_value"
        ? `.${pseudoPinLabel(pin)}`
        : "";
    return this.callText(node, depth, false) + suffix;
  }

  /** Receiver prefix, title and argument list of a call; `dataOnly` leaves execution inputs out. */
  callText(node: ClipboardNode, depth: number, dataOnly: boolean): string {
    const inputs = node.pins.filter(
      (p) => p.direction === "input" && !(dataOnly && isExec(p)),
    );
    const target = inputs.find(isTargetPin);
    const args: string[] = [];
    for (const pin of inputs) {
      if (pin === target) continue;
      const value = this.resolveInput(pin.id, depth);
      if (value !== "?" && value !== "")
        args.push(`${pseudoPinLabel(pin)}=${value}`);
    }
    let prefix = "";
    const targetEdge = target && this.index.edgeTo(target.id);
    if (targetEdge) {
      const receiver = this.resolveNode(
        targetEdge.fromNode,
        targetEdge.fromPin,
        depth + 1,
      );
      if (receiver !== "self" && receiver !== "?") prefix = `${receiver}.`;
    }
    return `${prefix}${node.displayName}(${args.join(", ")})`;
  }

  private nodeExpression(nodeId: string, pinId: string, depth: number): string {
    const node = this.index.node(nodeId);
    if (!node) return "?";
    const pinLabel = () => {
      const pin = node.pins.find((p) => p.id === pinId);
      return pin ? pseudoPinLabel(pin) : undefined;
    };
    const named = (...names: string[]) => {
      const pin = node.pins.find((p) => names.includes(p.name));
      return pin ? this.resolveInput(pin.id, depth) : "?";
    };
    const dataInputs = node.pins.filter(isDataInput);
    switch (node.nodeClass) {
      case "K2Node_Knot": {
        const input = node.pins.find((p) => p.direction === "input");
        return input ? this.resolveInput(input.id, depth) : "?";
      }
      case "K2Node_VariableGet":
        return node.displayName.replace(/^Get /, "");
      case "K2Node_Self":
        return "self";
      case "K2Node_BreakStruct": {
        const struct = node.pins.find(
          (p) => p.direction === "input" && p.pinType === "struct",
        );
        return `${struct ? this.resolveInput(struct.id, depth) : "struct"}.${pinLabel() ?? "field"}`;
      }
      case "K2Node_Select":
        return `(${named("Index", "bPickA")} ? ${named("Option 0")} : ${named("Option 1")})`;
      case "K2Node_PromotableOperator":
      case "K2Node_CommutativeAssociativeBinaryOperator": {
        const symbol = operatorSymbol(node.displayName);
        const values = () =>
          dataInputs.map((p) => this.resolveInput(p.id, depth));
        if (symbol === "min" || symbol === "max")
          return `${symbol}(${values().join(", ")})`;
        if (dataInputs.length >= 2) {
          const [a, b] = dataInputs;
          return `${this.resolveInput(a.id, depth)} ${symbol} ${this.resolveInput(b.id, depth)}`;
        }
        if (dataInputs.length === 1)
          return `${symbol}${this.resolveInput(dataInputs[0].id, depth)}`;
        return node.displayName;
      }
      case "K2Node_DynamicCast":
      case "K2Node_ClassDynamicCast":
        return pinLabel() ?? castTargetName(node);
    }
    if (!node.pins.some(isExec)) {
      const input = node.pins.find((p) => p.direction === "input");
      const isNot =
        /not[ _]*(pre[ _]*)?bool/i.test(node.displayName) ||
        node.displayName.toLowerCase() === "not";
      if (isNot && input) return `not (${this.resolveInput(input.id, depth)})`;
      return this.buildCallExpr(node, pinId, depth);
    }
    return pinLabel() ?? resultVariableName(node);
  }
}
