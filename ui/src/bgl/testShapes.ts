// Generated execution graphs of a given shape and size, in both graph forms, for the
// pseudocode tests and the text engine benchmark.

import type { ClipboardGraph, ClipboardNode, ClipboardPin } from "./types";
import type { FunctionGraph, GraphNode } from "../types/graph";
import { stored, storedGraph, wire, type PinSpec } from "./testGraph";

/**
 * - chain: an event followed by `size` calls;
 * - diamonds: `size` branches in a row, each side one call, both meeting at a call that leads
 *   to the next branch;
 * - sequence: a chain of `size` calls ending in a sequence with `size` outputs, each to a call.
 */
export type Shape = "chain" | "diamonds" | "sequence";

type Kind = "entry" | "call" | "branch" | "sequence";

interface Shaped {
  nodes: { id: string; kind: Kind; outputs: number }[];
  /** Execution wires: from a node's n-th execution output to a node. */
  wires: { from: string; output: number; to: string }[];
}

function shaped(shape: Shape, size: number): Shaped {
  const nodes: Shaped["nodes"] = [{ id: "Entry", kind: "entry", outputs: 1 }];
  const wires: Shaped["wires"] = [];
  const add = (id: string, kind: Kind, outputs = 1) => {
    nodes.push({ id, kind, outputs });
    return id;
  };
  let last = "Entry";
  const then = (id: string) => {
    wires.push({ from: last, output: 0, to: id });
    last = id;
  };
  if (shape === "diamonds") {
    for (let i = 0; i < size; i++) {
      const branch = add(`B${i}`, "branch", 2);
      const sides = [add(`T${i}`, "call"), add(`F${i}`, "call")];
      const meeting = add(`M${i}`, "call");
      then(branch);
      sides.forEach((side, output) => {
        wires.push({ from: branch, output, to: side });
        wires.push({ from: side, output: 0, to: meeting });
      });
      last = meeting;
    }
    return { nodes, wires };
  }
  for (let i = 0; i < size; i++) then(add(`C${i}`, "call"));
  if (shape === "sequence") {
    const sequence = add("S", "sequence", size);
    then(sequence);
    for (let k = 0; k < size; k++)
      wires.push({ from: sequence, output: k, to: add(`D${k}`, "call") });
  }
  return { nodes, wires };
}

const outputName = (kind: Kind, n: number) =>
  kind === "branch"
    ? ["then", "else"][n]
    : kind === "sequence"
      ? `then_${n}`
      : "then";

export function clipboardShape(shape: Shape, size: number): ClipboardGraph {
  const { nodes, wires } = shaped(shape, size);
  const pin = (
    node: string,
    name: string,
    direction: "input" | "output",
    pinType: string,
    defaultValue?: string,
  ): ClipboardPin => ({
    id: `${node}.${name}`,
    name,
    friendlyName: "",
    direction,
    pinType,
    defaultValue,
    hidden: false,
    linkedTo: [],
  });
  const titles: Record<Kind, [string, string]> = {
    entry: ["K2Node_Event", "Receive Begin Play"],
    call: ["K2Node_CallFunction", "Print String"],
    branch: ["K2Node_IfThenElse", "Branch"],
    sequence: ["K2Node_ExecutionSequence", "Sequence"],
  };
  const clipboardNodes = nodes.map(({ id, kind, outputs }): ClipboardNode => {
    const pins: ClipboardPin[] = [];
    if (kind !== "entry") pins.push(pin(id, "execute", "input", "exec"));
    if (kind === "call")
      pins.push(pin(id, "InString", "input", "string", "Hello"));
    if (kind === "branch") pins.push(pin(id, "Condition", "input", "bool"));
    for (let n = 0; n < outputs; n++)
      pins.push(pin(id, outputName(kind, n), "output", "exec"));
    const [nodeClass, displayName] = titles[kind];
    return { id, nodeClass, displayName, x: 0, y: 0, pins, extra: {} };
  });
  const kinds = new Map(nodes.map((n) => [n.id, n.kind]));
  const edges = wires.map(({ from, output, to }) => {
    const fromPin = `${from}.${outputName(kinds.get(from)!, output)}`;
    const toPin = `${to}.execute`;
    return {
      id: `${from}:${fromPin}→${to}:${toPin}`,
      fromNode: from,
      fromPin,
      toNode: to,
      toPin,
    };
  });
  return { nodes: clipboardNodes, edges, leftOut: [] };
}

export function storedShape(shape: Shape, size: number): FunctionGraph {
  const { nodes, wires } = shaped(shape, size);
  const types: Record<Kind, [string, string]> = {
    entry: ["FEntry", "Generated"],
    call: ["F", "Print String"],
    branch: ["Br", "Branch"],
    sequence: ["Seq", "Sequence"],
  };
  const storedNodes = nodes.map(({ id, kind, outputs }): GraphNode => {
    const pins: PinSpec[] = [];
    if (kind !== "entry") pins.push(["in", "exec", "execute"]);
    if (kind === "call") pins.push(["in", "string", "InString", "Hello"]);
    if (kind === "branch") pins.push(["in", "bool", "Condition"]);
    for (let n = 0; n < outputs; n++)
      pins.push(["out", "exec", outputName(kind, n)]);
    const [type, name] = types[kind];
    return stored(id, type, name, pins);
  });
  const kinds = new Map(nodes.map((n) => [n.id, n.kind]));
  const edges = wires.map(({ from, output, to }) =>
    wire(`${from}:${outputName(kinds.get(from)!, output)}`, `${to}:execute`),
  );
  return storedGraph(storedNodes, edges);
}
