// BGL text of a graph parsed from the editor's clipboard text.

import {
  BGL_HEADER,
  NodeIds,
  containerCode,
  nodeLine,
  oneLine,
  pinLineName,
  pinRef,
  positionText,
  valueText,
  writtenPins,
  type WrittenPin,
} from "./bglFormat";
import { bglPinLabel } from "./text";
import { classTitle } from "./titles";
import type {
  ClipboardEdge,
  ClipboardNode,
  ClipboardPin,
  NodeTypeCode,
} from "./types";

const TYPE_OF_NODE_CLASS: ReadonlyMap<string, NodeTypeCode> = new Map([
  ["K2Node_FunctionEntry", "FEntry"],
  ["K2Node_FunctionResult", "FResult"],
  ["K2Node_Event", "Ev"],
  ["K2Node_CustomEvent", "Ev"],
  ["K2Node_EnhancedInputAction", "Ev"],
  ["K2Node_EnhancedInputActionEvent", "Ev"],
  ["K2Node_VariableGet", "G"],
  ["K2Node_VariableSet", "Sv"],
  ["K2Node_Branch", "Br"],
  ["K2Node_IfThenElse", "Br"],
  ["K2Node_ExecutionSequence", "Seq"],
  ["K2Node_MacroInstance", "Mc"],
  ["K2Node_IsValid", "Mc"],
  ["K2Node_PromotableOperator", "Op"],
  ["K2Node_CommutativeAssociativeBinaryOperator", "Op"],
  ["K2Node_DynamicCast", "Cast"],
  ["K2Node_Knot", "Knot"],
]);

/** The node-type code BGL writes for a clipboard node class; "F" for any call-like class. */
export function bglTypeOfNodeClass(nodeClass: string): NodeTypeCode {
  return TYPE_OF_NODE_CLASS.get(nodeClass) ?? "F";
}

// Reroute chains are followed at most this deep.
const MAX_REROUTES = 10;
// Fanned-out reroutes can reach a target along very many paths; past this many wires followed
// through them the writer stops following and says so.
const MAX_REROUTE_WIRES = 1_000_000;

/** "Cast To BP_Enemy" → "CastToBPEnemy". */
function camelBase(title: string): string {
  return title
    .replace(/[^A-Za-z0-9 _]/g, "")
    .split(/[ _]+/)
    .filter((part) => part !== "")
    .map((part) => part[0].toUpperCase() + part.slice(1))
    .join("");
}

const isReroute = (node: ClipboardNode) => node.nodeClass === "K2Node_Knot";
const pinKey = (nodeId: string, pinId: string) => `${nodeId}\n${pinId}`;

/**
 * The BGL text of a parsed graph. `leftOut`, what the parser could not read, is said in comment
 * lines after the header, so the text never passes for the whole copy when it is not.
 */
export function renderBGL(
  nodes: ClipboardNode[],
  edges: ClipboardEdge[],
  leftOut: readonly string[] = [],
): string {
  const notes = leftOut.map((line) => `# (${oneLine(line)})`);
  if (nodes.length === 0)
    return [BGL_HEADER, "", ...notes, "# (empty graph)"].join("\n");
  const graph = new RenderIndex(nodes, edges);
  const lines = [BGL_HEADER, "", ...(notes.length > 0 ? [...notes, ""] : [])];
  for (const node of graph.sorted) {
    if (isReroute(node)) continue;
    lines.push(
      nodeLine(
        graph.idOf(node),
        bglTypeOfNodeClass(node.nodeClass),
        // A node with nothing to title it by (an operator without its function) says what it is.
        node.displayName || classTitle(node.nodeClass),
      ) + positionText(node.x, node.y),
    );
    for (const pin of node.pins)
      for (const line of graph.pinLines(node, pin)) lines.push(line);
    lines.push("");
  }
  if (graph.truncated) lines.push("# (reroute connections truncated)", "");
  return lines.join("\n");
}

class RenderIndex {
  readonly sorted: ClipboardNode[];
  truncated = false;
  private readonly ids = new Map<ClipboardNode, string>();
  private readonly byId = new Map<string, ClipboardNode>();
  private readonly pinsByKey = new Map<string, ClipboardPin>();
  private readonly written = new Map<ClipboardPin, WrittenPin>();
  private readonly leaving = new Map<string, ClipboardEdge[]>();
  private readonly firstEntering = new Map<string, ClipboardEdge>();
  private readonly targets = new Map<string, string[]>();
  private wiresLeft = MAX_REROUTE_WIRES;

  constructor(nodes: ClipboardNode[], edges: ClipboardEdge[]) {
    this.sorted = [...nodes].sort((a, b) => a.y - b.y || a.x - b.x);
    const ids = new NodeIds();
    for (const node of this.sorted) {
      this.ids.set(
        node,
        ids.next(
          camelBase(node.displayName) || bglTypeOfNodeClass(node.nodeClass),
        ),
      );
    }
    for (const node of nodes) {
      const names = writtenPins(node.pins.map(bglPinLabel));
      node.pins.forEach((pin, i) => this.written.set(pin, names[i]));
      if (this.byId.has(node.id)) continue;
      this.byId.set(node.id, node);
      // Wide nodes (a Make Array of thousands) must not be searched once per wire.
      for (const pin of node.pins) {
        const key = pinKey(node.id, pin.id);
        if (!this.pinsByKey.has(key)) this.pinsByKey.set(key, pin);
      }
    }
    for (const edge of edges) {
      const from = pinKey(edge.fromNode, edge.fromPin);
      const list = this.leaving.get(from);
      if (list) list.push(edge);
      else this.leaving.set(from, [edge]);
      const to = pinKey(edge.toNode, edge.toPin);
      if (!this.firstEntering.has(to)) this.firstEntering.set(to, edge);
    }
    // Direct targets first, then those reached through reroute nodes.
    for (const edge of edges) {
      const target = this.byId.get(edge.toNode);
      if (target && !isReroute(target))
        this.addTarget(edge, [this.ref(target, edge.toPin)]);
    }
    for (const edge of edges) {
      const target = this.byId.get(edge.toNode);
      if (!target || !isReroute(target)) continue;
      const reached: string[] = [];
      this.throughReroute(target, 1, reached);
      this.addTarget(edge, reached);
    }
  }

  idOf(node: ClipboardNode): string {
    return this.ids.get(node)!;
  }

  pinLines(node: ClipboardNode, pin: ClipboardPin): string[] {
    const type =
      pin.pinType === "exec"
        ? "exec"
        : `${containerCode(pin.container)} ${typeWord(pin)}`;
    const head = `  ${pin.direction === "output" ? "out" : "in"} ${type} ${pinLineName(this.written.get(pin)!)}`;
    if (pin.direction === "output") {
      const targets = this.targets.get(pinKey(node.id, pin.id)) ?? [];
      return targets.length > 0
        ? targets.map((t) => `${head} -> ${t}`)
        : [head];
    }
    if (pin.pinType === "exec") return [head];
    const edge = this.firstEntering.get(pinKey(node.id, pin.id));
    if (edge) {
      const source = this.sourceOf(edge);
      return [source ? `${head} = ${source}` : head];
    }
    if (pin.defaultValue) return [`${head} = ${valueText(pin.defaultValue)}`];
    return [head];
  }

  private ref(node: ClipboardNode, pinId: string): string {
    const pin = this.pinsByKey.get(pinKey(node.id, pinId));
    // A pin the copy hides is named by its id, which no pin line carries: the reader says so.
    return pinRef(
      this.idOf(node),
      pin ? this.written.get(pin)! : { label: pinId, ordinal: 1 },
    );
  }

  private addTarget(edge: ClipboardEdge, refs: string[]): void {
    const key = pinKey(edge.fromNode, edge.fromPin);
    const list = this.targets.get(key);
    if (list) for (const ref of refs) list.push(ref);
    else this.targets.set(key, refs);
  }

  /** The final targets of a reroute node's first output. */
  private throughReroute(
    reroute: ClipboardNode,
    depth: number,
    reached: string[],
  ): void {
    if (depth > MAX_REROUTES) return;
    const output = reroute.pins.find((p) => p.direction === "output");
    if (!output) return;
    for (const edge of this.leaving.get(pinKey(reroute.id, output.id)) ?? []) {
      if (this.wiresLeft-- <= 0) {
        this.truncated = true;
        return;
      }
      const target = this.byId.get(edge.toNode);
      if (!target) continue;
      if (isReroute(target)) this.throughReroute(target, depth + 1, reached);
      else reached.push(this.ref(target, edge.toPin));
    }
  }

  /** "node.pin" of what feeds an input, looking back through up to ten reroute nodes. */
  private sourceOf(edge: ClipboardEdge): string | undefined {
    let current = edge;
    for (let steps = 0; ; steps++) {
      const source = this.byId.get(current.fromNode);
      if (!source) return undefined;
      if (!isReroute(source)) return this.ref(source, current.fromPin);
      const input = source.pins.find((p) => p.direction === "input");
      const previous =
        steps < MAX_REROUTES &&
        input &&
        this.firstEntering.get(pinKey(source.id, input.id));
      if (!previous) return undefined;
      current = previous;
    }
  }
}

function typeWord(pin: ClipboardPin): string {
  if (pin.pinType === "float") return "real";
  return pin.pinType || "object";
}
