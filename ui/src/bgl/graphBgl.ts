// BGL text of a stored function graph.

import {
  BGL_HEADER,
  NodeIds,
  containerCode,
  nodeLine,
  pinLineName,
  pinRef,
  positionText,
  valueText,
  writtenPins,
  type WrittenPin,
} from "./bglFormat";
import type { FunctionGraph, GraphNode, GraphPin } from "../types/graph";

/** The id base: the name (else the type) with other characters than letters and digits as "_". */
function idBase(node: GraphNode): string {
  const words = (node.name || node.node_type || "Node")
    .split(/[^A-Za-z0-9]+/)
    .filter((w) => w !== "");
  return words.join("_") || "Node";
}

/** A nameless pin is written, and referred to, by the name its kind has in the editor. */
function pinName(pin: GraphPin): string {
  if (pin.name) return pin.name;
  if (pin.direction === "input") return "execute";
  return pin.pin_type === "exec" ? "then" : "ReturnValue";
}

function typeWord(pin: GraphPin): string {
  if (pin.pin_type === "exec" || pin.pin_type === "delegate")
    return pin.pin_type;
  return pin.sub_type || pin.pin_type || "object";
}

export function graphToBgl(graph: FunctionGraph, functionName: string): string {
  if (graph.nodes.length === 0)
    return `${BGL_HEADER}\n\n# (no nodes — graph is empty)`;

  const ids = new NodeIds();
  const nodeIds = graph.nodes.map((node) => ids.next(idBase(node)));
  const idOf = new Map<string, string>();
  // Pins by node and pin id, so a node with thousands of pins is not searched once per edge.
  const pinOf = new Map<string, GraphPin>();
  const written = new Map<GraphPin, WrittenPin>();
  const pinKey = (nodeId: string, pinId: string) => `${nodeId}\n${pinId}`;
  graph.nodes.forEach((node, i) => {
    const names = writtenPins(node.pins.map(pinName));
    node.pins.forEach((pin, k) => written.set(pin, names[k]));
    if (idOf.has(node.id)) return;
    idOf.set(node.id, nodeIds[i]);
    for (const pin of node.pins) {
      const key = pinKey(node.id, pin.id);
      if (!pinOf.has(key)) pinOf.set(key, pin);
    }
  });

  const execTargets = new Map<GraphPin, string[]>();
  const sources = new Map<GraphPin, string>();
  for (const edge of graph.edges) {
    const fromPin = pinOf.get(pinKey(edge.from_node, edge.from_pin));
    const toPin = pinOf.get(pinKey(edge.to_node, edge.to_pin));
    if (!fromPin || !toPin) continue;
    if (fromPin.pin_type === "exec") {
      const list = execTargets.get(fromPin) ?? [];
      list.push(pinRef(idOf.get(edge.to_node)!, written.get(toPin)!));
      execTargets.set(fromPin, list);
    } else {
      sources.set(
        toPin,
        pinRef(idOf.get(edge.from_node)!, written.get(fromPin)!),
      );
    }
  }

  const lines = [BGL_HEADER, ""];
  graph.nodes.forEach((node, i) => {
    const position =
      Number.isFinite(node.x) && Number.isFinite(node.y)
        ? positionText(node.x, node.y)
        : "";
    lines.push(
      nodeLine(
        nodeIds[i],
        node.node_type || "F",
        node.name || functionName || node.node_type || "F",
      ) + position,
    );
    for (const pin of node.pins)
      lines.push(
        pinLine(pin, written.get(pin)!, execTargets.get(pin), sources.get(pin)),
      );
    lines.push("");
  });
  return lines.join("\n").trimEnd();
}

function pinLine(
  pin: GraphPin,
  written: WrittenPin,
  targets: string[] | undefined,
  source: string | undefined,
): string {
  const name = pinLineName(written);
  if (pin.pin_type === "exec") {
    if (pin.direction === "input") return `  in  exec ${name}`;
    return targets
      ? `  out exec ${name} ${targets.map((t) => `-> ${t}`).join(", ")}`
      : `  out exec ${name}`;
  }
  const type = `${containerCode(pin.pin_type)} ${typeWord(pin)}`;
  if (pin.direction === "output") return `  out ${type} ${name}`;
  if (source !== undefined) return `  in  ${type} ${name} <- ${source}`;
  // A stored "" is a value of its own, apart from none: it is written quoted.
  if (pin.default_value !== null)
    return `  in  ${type} ${name} =${valueText(pin.default_value)}`;
  return `  in  ${type} ${name}`;
}
