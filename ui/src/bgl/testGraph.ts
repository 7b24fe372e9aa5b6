// Builders of small stored graphs for the tests. A pin's id is "<node id>:<pin name>".

import type { FunctionGraph, GraphEdge, GraphNode } from "../types/graph";

export type PinSpec = [
  direction: "in" | "out",
  type: string,
  name: string,
  defaultValue?: string | null,
  subType?: string | null,
];

export function stored(
  id: string,
  type: string,
  name: string,
  pins: PinSpec[],
  at: [number, number] = [0, 0],
): GraphNode {
  return {
    id,
    node_type: type,
    name,
    x: at[0],
    y: at[1],
    extra: null,
    pins: pins.map(
      ([direction, pinType, pinName, defaultValue = null, subType = null]) => ({
        id: `${id}:${pinName}`,
        name: pinName,
        direction: direction === "in" ? "input" : "output",
        pin_type: pinType,
        sub_type: subType,
        default_value: defaultValue,
        linked_to: [],
      }),
    ),
  };
}

/** A wire between two pin ids ("Node:pin"). */
export function wire(from: string, to: string): GraphEdge {
  const nodeOf = (pinId: string) => pinId.slice(0, pinId.indexOf(":"));
  return {
    id: `${from}->${to}`,
    from_node: nodeOf(from),
    from_pin: from,
    to_node: nodeOf(to),
    to_pin: to,
  };
}

export const storedGraph = (
  nodes: GraphNode[],
  edges: GraphEdge[] = [],
): FunctionGraph => ({ nodes, edges, raw_content: null });

/** A node with an execution input and output called `execute` and `then`. */
export const step = (id: string, type = "F", name = id) =>
  stored(id, type, name, [
    ["in", "exec", "execute"],
    ["out", "exec", "then"],
  ]);
