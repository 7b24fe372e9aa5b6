// Brace-style pseudocode of a stored function graph.

import { MeetingFinder } from "./meetingNode";
import { PseudoLines } from "./pseudoLines";
import type {
  FunctionGraph,
  GraphEdge,
  GraphNode,
  GraphPin,
} from "../types/graph";

const MAX_DEPTH = 5;
// Shared sub-expressions can multiply a value's length at every level; past this many
// characters it is cut, so an odd graph cannot make the text explode.
const MAX_VALUE = 4000;

const isExec = (pin: GraphPin) => pin.pin_type === "exec";
const dataInputs = (node: GraphNode) =>
  node.pins.filter((p) => p.direction === "input" && !isExec(p));
const dataOutputs = (node: GraphNode) =>
  node.pins.filter((p) => p.direction === "output" && !isExec(p));
const execOutputs = (node: GraphNode) =>
  node.pins.filter((p) => p.direction === "output" && isExec(p));

export function graphPseudocode(
  graph: FunctionGraph,
  functionName: string,
): string {
  if (graph.nodes.length === 0) return `fn ${functionName}() {\n  // empty\n}`;
  const writer = new GraphWriter(graph);
  const blocks = writer.blocks(functionName);
  if (blocks.length === 0)
    return `fn ${functionName}() {\n  // (no exec chain found)\n}`;
  if (writer.out.truncated) blocks.push("// (truncated)");
  return blocks.join("\n\n");
}

type Task = { node: GraphNode } | { chainFrom: GraphNode };

class GraphWriter {
  readonly out = new PseudoLines();
  private readonly nodes = new Map<string, GraphNode>();
  private readonly wiresFrom = new Map<string, GraphEdge[]>();
  private readonly wireTo = new Map<string, GraphEdge>();
  private readonly visited = new Set<string>();
  private readonly values = new Map<GraphPin, string[]>();
  /** Made for the first branch: graphs without one never rank their nodes. */
  private meetings: MeetingFinder | undefined;

  constructor(private readonly graph: FunctionGraph) {
    for (const node of graph.nodes)
      if (!this.nodes.has(node.id)) this.nodes.set(node.id, node);
    for (const edge of graph.edges) {
      const list = this.wiresFrom.get(edge.from_pin);
      if (list) list.push(edge);
      else this.wiresFrom.set(edge.from_pin, [edge]);
      this.wireTo.set(edge.to_pin, edge);
    }
  }

  blocks(functionName: string): string[] {
    const blocks: string[] = [];
    const block = (head: string, body: () => void) => {
      const start = this.out.lines.length;
      this.out.push(0, head);
      body();
      this.out.push(0, "}");
      blocks.push(this.out.lines.splice(start).join("\n"));
    };
    const entries = this.graph.nodes.filter((n) => n.node_type === "FEntry");
    const events = this.graph.nodes.filter((n) => n.node_type === "Ev");
    for (const entry of entries) {
      this.visited.add(entry.id);
      block(this.head(entry, functionName), () => {
        const chain = this.chain(execOutputs(entry)[0]);
        if (chain.length > 0) this.writeList(chain, 1);
        else this.out.push(1, "// empty");
      });
    }
    for (const event of events) {
      this.visited.add(event.id);
      block(this.head(event, functionName), () => {
        const outputs = execOutputs(event);
        if (outputs.length === 1 && outputs[0].name.toLowerCase() === "then") {
          this.writeList(this.chain(outputs[0]), 1);
          return;
        }
        for (const pin of outputs) {
          const chain = this.chain(pin);
          if (chain.length === 0) continue;
          this.out.push(1, `on ${pin.name}:`);
          this.writeList(chain, 2);
        }
      });
    }
    if (entries.length > 0 || events.length > 0) return blocks;
    for (const node of this.graph.nodes) {
      if (this.visited.has(node.id) || !node.pins.some(isExec)) continue;
      if (
        node.pins.some(
          (p) => p.direction === "input" && isExec(p) && this.wireTo.has(p.id),
        )
      )
        continue;
      this.visited.add(node.id);
      block(`fn ${node.name}() {`, () =>
        this.writeList(this.chain(execOutputs(node)[0]), 1),
      );
    }
    return blocks;
  }

  private head(node: GraphNode, functionName: string): string {
    const params = dataOutputs(node)
      .filter(
        (p) =>
          p.pin_type !== "delegate" &&
          (this.wiresFrom.get(p.id)?.length ?? 0) > 0,
      )
      .map((p) => `${p.name}: ${p.pin_type}`);
    return `fn ${node.name || functionName}(${params.join(", ")}) {`;
  }

  /**
   * The nodes along the first wire of each execution output, marked visited; reroute nodes
   * are passed through, and a branch, a sequence or a node without execution output ends it.
   */
  private chain(from: GraphPin | undefined, stop?: GraphNode): GraphNode[] {
    const list: GraphNode[] = [];
    for (let pin = from; pin;) {
      const wire = this.wiresFrom.get(pin.id)?.[0];
      const node = wire && this.nodes.get(wire.to_node);
      if (!node || node.id === stop?.id || this.visited.has(node.id)) break;
      this.visited.add(node.id);
      pin = execOutputs(node)[0];
      if (node.node_type === "Knot") continue;
      list.push(node);
      if (node.node_type === "Br" || node.node_type === "Seq") break;
    }
    return list;
  }

  /**
   * Writes the nodes in turn; a statement's continuation (where a branch meets again) follows
   * it at the same level, then the chain after that node, before the list goes on.
   */
  private writeList(list: GraphNode[], level: number, stop?: GraphNode): void {
    if (list.length === 0 || !this.out.allows(level)) return;
    const tasks: Task[] = list.map((node) => ({ node })).reverse();
    for (let task = tasks.pop(); task; task = tasks.pop()) {
      if ("chainFrom" in task) {
        const chain = this.chain(execOutputs(task.chainFrom)[0], stop);
        for (let i = chain.length - 1; i >= 0; i--)
          tasks.push({ node: chain[i] });
        continue;
      }
      const next = this.statement(task.node, level);
      if (next && !this.visited.has(next.id) && next.id !== stop?.id) {
        this.visited.add(next.id);
        tasks.push({ chainFrom: next }, { node: next });
      }
    }
  }

  /** Writes one node; answers the node where its branches meet, if it has one. */
  private statement(node: GraphNode, level: number): GraphNode | undefined {
    switch (node.node_type) {
      case "FResult": {
        const inputs = dataInputs(node);
        const pairs = inputs
          .map((p) => `${p.name} = ${this.value(p, 0)}`)
          .join(", ");
        this.out.push(
          level,
          inputs.length > 0 ? `return { ${pairs} }` : "return",
        );
        return undefined;
      }
      case "Br":
        return this.branch(node, level);
      case "Sv": {
        const input = dataInputs(node)[0];
        this.out.push(
          level,
          `${node.name} = ${input ? this.value(input, 0) : "?"}`,
        );
        return undefined;
      }
    }
    const args = dataInputs(node).map((p) => `${p.name}: ${this.value(p, 0)}`);
    const call = `${node.name}(${args.join(", ")})`;
    const outputs = dataOutputs(node).map((p) => p.name);
    this.out.push(
      level,
      outputs.length > 0 ? `${outputs.join(", ")} ← ${call}` : call,
    );
    return undefined;
  }

  private branch(node: GraphNode, level: number): GraphNode | undefined {
    const condition = node.pins.find(
      (p) => p.direction === "input" && p.name === "Condition",
    );
    const outputs = execOutputs(node);
    const named = (...names: string[]) =>
      outputs.find((p) => names.includes(p.name.toLowerCase()));
    const whenTrue = named("true", "then");
    const whenFalse = named("false", "else");
    const meeting = this.meeting(whenTrue, whenFalse);
    const trueChain = this.chain(whenTrue, meeting);
    const falseChain = this.chain(whenFalse, meeting);
    this.out.push(
      level,
      `if (${condition ? this.value(condition, 0) : "?"}) {`,
    );
    if (trueChain.length > 0) this.writeList(trueChain, level + 1, meeting);
    else this.out.push(level + 1, "// empty");
    if (falseChain.length > 0) {
      this.out.push(level, "} else {");
      this.writeList(falseChain, level + 1, meeting);
    }
    this.out.push(level, "}");
    return meeting;
  }

  /** The first node reached breadth-first from `b` that can also be reached from `a`. */
  private meeting(
    a: GraphPin | undefined,
    b: GraphPin | undefined,
  ): GraphNode | undefined {
    // Without a wire on either side nothing can meet.
    if (!a || !b || !this.wiresFrom.has(a.id) || !this.wiresFrom.has(b.id))
      return undefined;
    this.meetings ??= new MeetingFinder(this.nodes.keys(), (id) =>
      execOutputs(this.nodes.get(id)!).flatMap((pin) => this.targets(pin)),
    );
    const id = this.meetings.meeting(this.targets(a), this.targets(b));
    return id === undefined ? undefined : this.nodes.get(id);
  }

  private targets(pin: GraphPin): string[] {
    return (this.wiresFrom.get(pin.id) ?? []).map((e) => e.to_node);
  }

  /** An input's value: its default or name, or an expression for what feeds it. */
  private value(pin: GraphPin, depth: number): string {
    if (depth > MAX_DEPTH) return "…";
    const wire = this.wireTo.get(pin.id);
    if (!wire) return pin.default_value ?? pin.name;
    const source = this.nodes.get(wire.from_node);
    if (!source) return pin.name;
    const sourcePin = source.pins.find((p) => p.id === wire.from_pin);
    if (source.pins.some(isExec)) return sourcePin?.name || source.name;
    let known = this.values.get(pin);
    if (!known) this.values.set(pin, (known = []));
    if (known[depth] === undefined) {
      const values = dataInputs(source)
        .map((p) => this.value(p, depth + 1))
        .filter((v) => v !== "");
      let text =
        values.length > 0
          ? `${source.name}(${values.join(", ")})`
          : source.name;
      if (sourcePin && dataOutputs(source).length > 1)
        text += `.${sourcePin.name}`;
      known[depth] =
        text.length > MAX_VALUE ? text.slice(0, MAX_VALUE) + "…" : text;
    }
    return known[depth];
  }
}
