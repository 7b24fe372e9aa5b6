// Indented pseudocode of a graph parsed from the editor's clipboard text.

import {
  ClipboardIndex,
  ExpressionResolver,
  castTargetName,
  isDataInput,
  isDataOutput,
  isExec,
  pseudoPinLabel,
  resultVariableName,
} from "./expressions";
import { PseudoLines } from "./pseudoLines";
import type { ClipboardEdge, ClipboardNode, ClipboardPin } from "./types";

/** Node classes that open a function block. */
export const PSEUDOCODE_ENTRY_CLASSES: ReadonlySet<string> = new Set([
  "K2Node_FunctionEntry",
  "K2Node_Event",
  "K2Node_CustomEvent",
  "K2Node_EnhancedInputAction",
  "K2Node_EnhancedInputActionEvent",
  "K2Node_InputAxisKeyEvent",
  "K2Node_InputActionEvent",
  "K2Node_InputKeyEvent",
  "K2Node_InputAxisEvent",
]);

/** Entries that follow their first execution wire; the others list each wired output. */
const FOLLOWING_ENTRIES: ReadonlySet<string> = new Set([
  "K2Node_FunctionEntry",
  "K2Node_Event",
  "K2Node_CustomEvent",
]);

const CONVERGENCE_STEPS = 60;

type Stops = ReadonlySet<string>;

/** What a statement leaves to the walk: follow its single wire, or go on with a node it names. */
const FOLLOW_WIRE = Symbol("follow wire");
type Next = typeof FOLLOW_WIRE | ClipboardNode | undefined;

/**
 * The nodes a walk has passed. Each side of a branch walks with what the walk had seen so far
 * and forgets what it saw itself when it returns, so a side costs only the nodes it passes.
 */
class Visited {
  private readonly seen: Set<string>;
  private readonly added: string[] = [];

  constructor(first: string) {
    this.seen = new Set([first]);
  }

  has(id: string): boolean {
    return this.seen.has(id);
  }

  add(id: string): void {
    this.seen.add(id);
    this.added.push(id);
  }

  /** Runs `walk` on this set, then forgets the nodes it added. */
  aside(walk: () => void): void {
    const mark = this.added.length;
    walk();
    while (this.added.length > mark) this.seen.delete(this.added.pop()!);
  }
}

export function clipboardPseudocode(
  nodes: ClipboardNode[],
  edges: ClipboardEdge[],
): string {
  const entries = nodes.filter((n) =>
    PSEUDOCODE_ENTRY_CLASSES.has(n.nodeClass),
  );
  if (entries.length === 0) return "# (no entry nodes found)";
  // A node is normally written once or twice; the budget only stops graphs whose branches
  // re-walk shared chains without end.
  const out = new PseudoLines(Math.max(10_000, 20 * nodes.length));
  const walker = new Walker(new ExpressionResolver(nodes, edges), out);
  const blocks = entries.map((entry) => {
    const start = out.lines.length;
    walker.entryBlock(entry);
    if (out.lines.length === start + 1) out.push(1, "# (no body)");
    return out.lines.splice(start).join("\n");
  });
  if (out.truncated) blocks.push("# (truncated)");
  return blocks.join("\n\n");
}

class Walker {
  private readonly index: ClipboardIndex;

  constructor(
    private readonly resolver: ExpressionResolver,
    private readonly out: PseudoLines,
  ) {
    this.index = resolver.index;
  }

  entryBlock(entry: ClipboardNode): void {
    const wired = (pin: ClipboardPin) =>
      this.index.edgeFromPin(entry, pin.id) !== undefined;
    const params = entry.pins
      .filter((p) => isDataOutput(p) && p.pinType !== "delegate" && wired(p))
      .map((p) => `${pseudoPinLabel(p)}: ${p.pinType}`);
    this.out.push(
      0,
      `fn ${entry.displayName.replace(/^Event /, "")}(${params.join(", ")})`,
    );
    if (FOLLOWING_ENTRIES.has(entry.nodeClass)) {
      const first = this.index.execEdgesFrom(entry)[0];
      if (first)
        this.walk(
          this.index.node(first.toNode),
          1,
          new Set(),
          new Visited(entry.id),
        );
      return;
    }
    for (const pin of entry.pins) {
      if (pin.direction !== "output" || !isExec(pin)) continue;
      const edge = this.index.edgeFromPin(entry, pin.id);
      if (!edge) continue;
      this.out.push(1, `on ${pseudoPinLabel(pin)}:`);
      this.walk(
        this.index.node(edge.toNode),
        2,
        new Set(),
        new Visited(entry.id),
      );
    }
  }

  /**
   * Writes statements along the execution wires until a stop, a visited node or a fork. What
   * follows a branch or a loop at this level is walked by this same loop, so a long run of them
   * needs no deeper call stack; only sides nested one level deeper call it again.
   */
  walk(
    start: ClipboardNode | undefined,
    level: number,
    stops: Stops,
    visited: Visited,
  ): void {
    if (!start || !this.out.allows(level)) return;
    let node: ClipboardNode | undefined = start;
    while (node && !stops.has(node.id) && !visited.has(node.id)) {
      if (!this.out.step()) return;
      visited.add(node.id);
      const next = this.statement(node, level, stops, visited);
      if (next !== FOLLOW_WIRE) {
        node = next;
        continue;
      }
      const exec = this.index.execEdgesFrom(node);
      if (exec.length !== 1) return;
      node = this.index.node(exec[0].toNode);
    }
  }

  /** A walk one side takes, with its own view of what has been visited. */
  private side(
    start: ClipboardNode | undefined,
    level: number,
    stops: Stops,
    visited: Visited,
  ): void {
    visited.aside(() => this.walk(start, level, stops, visited));
  }

  /** Writes one node; answers where the walk goes on. */
  private statement(
    node: ClipboardNode,
    level: number,
    stops: Stops,
    visited: Visited,
  ): Next {
    switch (node.nodeClass) {
      case "K2Node_FunctionEntry":
      case "K2Node_Event":
      case "K2Node_CustomEvent":
      case "K2Node_Knot":
        return FOLLOW_WIRE;
      case "K2Node_FunctionResult":
        this.out.push(level, this.returnText(node));
        return FOLLOW_WIRE;
      case "K2Node_VariableSet": {
        const input = node.pins.find(
          (p) => isDataInput(p) && p.name !== "self",
        );
        this.out.push(
          level,
          `${node.displayName.replace(/^Set /, "")} = ${input ? this.value(input) : "?"}`,
        );
        return FOLLOW_WIRE;
      }
      case "K2Node_IfThenElse":
      case "K2Node_Branch": {
        const condition = node.pins.find(
          (p) => p.name === "Condition" || p.name === "condition",
        );
        this.out.push(level, `if ${condition ? this.value(condition) : "?"}:`);
        const whenTrue =
          this.targetByName(node, "True") ?? this.targetByName(node, "then");
        const whenFalse =
          this.targetByName(node, "False") ?? this.targetByName(node, "else");
        return this.twoBranches(
          whenTrue,
          whenFalse,
          "else:",
          level,
          stops,
          visited,
        );
      }
      case "K2Node_MacroInstance":
        return this.macro(node, level, stops, visited);
      case "K2Node_ExecutionSequence":
        this.sequence(node, level, stops, visited);
        return undefined;
      case "K2Node_DynamicCast":
      case "K2Node_ClassDynamicCast":
        return this.cast(node, level, stops, visited);
    }
    this.call(node, level);
    return FOLLOW_WIRE;
  }

  private macro(
    node: ClipboardNode,
    level: number,
    stops: Stops,
    visited: Visited,
  ): Next {
    const title = node.displayName;
    if (/is\s*valid/i.test(title)) {
      this.out.push(level, `if IsValid(${this.firstDataInputValue(node)}):`);
      const valid =
        this.targetByName(node, "Is Valid") ?? this.targetByIndex(node, 0);
      const notValid =
        this.targetByName(node, "Is Not Valid") ?? this.targetByIndex(node, 1);
      return this.twoBranches(
        valid,
        notValid,
        "else:  # not valid",
        level,
        stops,
        visited,
      );
    }
    if (/for\s*each/i.test(title)) {
      const output = node.pins.find(isDataOutput);
      const item = output ? pseudoPinLabel(output) : "item";
      this.out.push(
        level,
        `foreach ${item} in ${this.firstDataInputValue(node)}:`,
      );
      return this.loop(node, level, stops, visited);
    }
    if (/for\s*loop/i.test(title)) {
      const first = this.namedValue(node, ["FirstIndex", "Start"], "0");
      const last = this.namedValue(node, ["LastIndex", "End"], "?");
      const indexPin = node.pins.find(
        (p) =>
          p.direction === "output" &&
          (p.name === "Index" || p.name === "LoopIndex"),
      );
      const index = indexPin ? pseudoPinLabel(indexPin) : "i";
      this.out.push(level, `for ${index} in [${first}..${last}]:`);
      return this.loop(node, level, stops, visited);
    }
    if (/flip\s*flop/i.test(title))
      return this.flipFlop(node, level, stops, visited);
    this.call(node, level);
    return FOLLOW_WIRE;
  }

  /** Walks the body one level deeper; answers the completion, which follows at this level. */
  private loop(
    node: ClipboardNode,
    level: number,
    stops: Stops,
    visited: Visited,
  ): ClipboardNode | undefined {
    const body =
      this.targetByName(node, "Loop Body") ??
      this.targetByName(node, "LoopBody") ??
      this.targetByIndex(node, 0);
    const completed =
      this.targetByName(node, "Completed") ?? this.targetByIndex(node, 1);
    this.side(
      body,
      level + 1,
      completed ? new Set(stops).add(completed.id) : stops,
      visited,
    );
    return completed;
  }

  private flipFlop(
    node: ClipboardNode,
    level: number,
    stops: Stops,
    visited: Visited,
  ): ClipboardNode | undefined {
    this.out.push(level, "FlipFlop:");
    const a = this.targetByName(node, "A");
    const b = this.targetByName(node, "B");
    const meeting = a && b ? this.findConvergence(a, b, stops) : undefined;
    const inner = meeting ? new Set(stops).add(meeting.id) : stops;
    for (const [label, target] of [["A", a] as const, ["B", b] as const]) {
      if (!target) continue;
      this.out.push(level + 1, `${label}:`);
      this.side(target, level + 2, inner, visited);
    }
    return meeting;
  }

  private sequence(
    node: ClipboardNode,
    level: number,
    stops: Stops,
    visited: Visited,
  ): void {
    this.out.push(level, "Sequence:");
    const outputs = node.pins.filter(
      (p) => p.direction === "output" && isExec(p),
    );
    outputs.forEach((pin, n) => {
      const edge = this.index.edgeFromPin(node, pin.id);
      if (!edge) return;
      this.out.push(level + 1, `[${n}]:`);
      this.side(this.index.node(edge.toNode), level + 2, stops, visited);
    });
  }

  private cast(
    node: ClipboardNode,
    level: number,
    stops: Stops,
    visited: Visited,
  ): ClipboardNode | undefined {
    const className = castTargetName(node);
    const output = node.pins.find(
      (p) => isDataOutput(p) && p.name !== "then" && p.name !== "Cast Failed",
    );
    const variable = output ? pseudoPinLabel(output) : className;
    this.out.push(
      level,
      `${variable} = Cast<${className}>(${this.firstDataInputValue(node)})`,
    );
    const success =
      this.targetByName(node, "then") ?? this.targetByIndex(node, 0);
    const failure =
      this.targetByName(node, "Cast Failed") ?? this.targetByIndex(node, 1);
    return this.twoBranches(
      success,
      failure,
      "else:  # cast failed",
      level,
      stops,
      visited,
    );
  }

  private call(node: ClipboardNode, level: number): void {
    const text = this.resolver.callText(node, 0, true);
    this.out.push(
      level,
      node.pins.some(isDataOutput)
        ? `let ${resultVariableName(node)} = ${text}`
        : text,
    );
  }

  private returnText(node: ClipboardNode): string {
    const inputs = node.pins.filter(isDataInput);
    if (inputs.length === 0) return "return";
    if (inputs.length === 1) return `return ${this.value(inputs[0])}`;
    return `return (${inputs.map((p) => `${pseudoPinLabel(p)}=${this.value(p)}`).join(", ")})`;
  }

  /** Both sides one level deeper, each stopping where they meet; answers the meeting node. */
  private twoBranches(
    a: ClipboardNode | undefined,
    b: ClipboardNode | undefined,
    elseLine: string,
    level: number,
    stops: Stops,
    visited: Visited,
  ): ClipboardNode | undefined {
    const meeting = a && b ? this.findConvergence(a, b, stops) : undefined;
    const inner = meeting ? new Set(stops).add(meeting.id) : stops;
    this.side(a, level + 1, inner, visited);
    if (b) {
      this.out.push(level, elseLine);
      this.side(b, level + 1, inner, visited);
    }
    return meeting;
  }

  /** The first node both breadth-first walks from a and from b reach, within 60 steps. */
  private findConvergence(
    a: ClipboardNode,
    b: ClipboardNode,
    stops: Stops,
  ): ClipboardNode | undefined {
    const fromA = new BreadthFirst(this.index, a, stops);
    const fromB = new BreadthFirst(this.index, b, stops);
    for (let step = 0; step < CONVERGENCE_STEPS; step++) {
      // Until now the walks shared no node, so only the two just marked can be shared; the
      // one b marked was marked by a no later than a's own newest.
      const byA = fromA.step();
      const byB = fromB.step();
      if (byB !== undefined && fromA.seen.has(byB)) return this.index.node(byB);
      if (byA !== undefined && fromB.seen.has(byA)) return this.index.node(byA);
    }
    return undefined;
  }

  private targetByName(
    node: ClipboardNode,
    name: string,
  ): ClipboardNode | undefined {
    const lower = name.toLowerCase();
    for (const edge of this.index.edgesFrom(node)) {
      const pin = node.pins.find((p) => p.id === edge.fromPin);
      if (!pin || !isExec(pin)) continue;
      if (
        pin.name === name ||
        pseudoPinLabel(pin) === name ||
        pin.name.toLowerCase() === lower
      ) {
        return this.index.node(edge.toNode);
      }
    }
    return undefined;
  }

  private targetByIndex(
    node: ClipboardNode,
    n: number,
  ): ClipboardNode | undefined {
    const pin = node.pins.filter((p) => p.direction === "output" && isExec(p))[
      n
    ];
    const edge = pin && this.index.edgeFromPin(node, pin.id);
    return edge ? this.index.node(edge.toNode) : undefined;
  }

  private value(pin: ClipboardPin): string {
    return this.resolver.resolveInput(pin.id, 0);
  }

  private firstDataInputValue(node: ClipboardNode): string {
    const input = node.pins.find(isDataInput);
    return input ? this.value(input) : "?";
  }

  private namedValue(
    node: ClipboardNode,
    names: string[],
    fallback: string,
  ): string {
    const pin = node.pins.find((p) => names.includes(p.name));
    return pin ? this.value(pin) : fallback;
  }
}

/** One breadth-first walk over execution wires, taken a step at a time. */
class BreadthFirst {
  readonly seen = new Set<string>();
  private readonly queue: string[];
  private head = 0;

  constructor(
    private readonly index: ClipboardIndex,
    start: ClipboardNode,
    private readonly stops: Stops,
  ) {
    this.queue = [start.id];
  }

  /** Marks the next node; answers its id, or nothing when the walk has ended. */
  step(): string | undefined {
    while (this.head < this.queue.length) {
      const id = this.queue[this.head++];
      if (this.seen.has(id) || this.stops.has(id)) continue;
      this.seen.add(id);
      const node = this.index.node(id);
      if (node) {
        for (const edge of this.index.execEdgesFrom(node))
          if (!this.seen.has(edge.toNode)) this.queue.push(edge.toNode);
      }
      return id;
    }
    return undefined;
  }
}
