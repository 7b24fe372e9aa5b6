// The node menu's question text: a node, optionally its neighbours or everything upstream of it.
import type { CanvasEdge, CanvasNode } from "./types";
import { CanvasWiring, pinRef } from "./wiring";

export type AiContextMode = "node" | "direct" | "upstream";

function idOf(wiring: CanvasWiring, node: CanvasNode): string {
  return node.type === "bp"
    ? wiring.bglId(node.id)
    : `_${node.data.nodeIndex ?? 1}`;
}

function describe(wiring: CanvasWiring, node: CanvasNode): string[] {
  const kind = node.type === "bp" ? node.data.nodeType : "reroute";
  const label = node.type === "bp" ? node.data.label : "";
  const lines = [`[${idOf(wiring, node)} | type: ${kind} | label: "${label}"]`];
  if (node.type !== "bp") return lines;
  const refOf = (nodeId: string) => {
    const other = wiring.node(nodeId);
    return other ? idOf(wiring, other) : nodeId;
  };
  const { inputs, outputs } = node.data;
  if (inputs.length > 0) {
    lines.push("  Inputs:");
    for (const pin of inputs) {
      const head = `  ${pin.label} (${pin.type})`;
      const edge = wiring.into(node.id, pin.id);
      if (edge)
        lines.push(
          `${head} ← ${pinRef(refOf(edge.source), wiring.sourceLabel(edge))}`,
        );
      else if (pin.defaultValue !== undefined)
        lines.push(`${head} = ${pin.defaultValue}`);
      else lines.push(`${head} (unconnected)`);
    }
  }
  if (outputs.length > 0) {
    lines.push("  Outputs:");
    for (const pin of outputs) {
      const head = `  ${pin.label} (${pin.type})`;
      const wires = wiring.from(node.id, pin.id);
      if (wires.length === 0) lines.push(`${head} (unconnected)`);
      for (const edge of wires)
        lines.push(
          `${head} → ${pinRef(refOf(edge.target), wiring.targetLabel(edge))}`,
        );
    }
  }
  return lines;
}

function upstreamOf(nodeId: string, edges: CanvasEdge[]): Set<string> {
  const sources = new Map<string, string[]>();
  for (const e of edges) {
    const list = sources.get(e.target);
    if (list) list.push(e.source);
    else sources.set(e.target, [e.source]);
  }
  const seen = new Set<string>([nodeId]);
  const queue = [nodeId];
  for (let i = 0; i < queue.length; i++)
    for (const s of sources.get(queue[i]) ?? [])
      if (!seen.has(s)) {
        seen.add(s);
        queue.push(s);
      }
  seen.delete(nodeId);
  return seen;
}

export function nodeAiContext(
  nodeId: string,
  mode: AiContextMode,
  nodes: CanvasNode[],
  edges: CanvasEdge[],
  question: string,
): string {
  const wiring = new CanvasWiring(nodes, edges);
  const focus = wiring.node(nodeId);
  if (!focus) return question;
  const lines: string[] = [];
  if (mode === "node") {
    lines.push(...describe(wiring, focus));
  } else {
    lines.push("--- Focus node ---", ...describe(wiring, focus));
    const related =
      mode === "direct"
        ? new Set(
            edges.flatMap((e) =>
              e.source === nodeId
                ? [e.target]
                : e.target === nodeId
                  ? [e.source]
                  : [],
            ),
          )
        : upstreamOf(nodeId, edges);
    related.delete(nodeId);
    const shown = nodes.filter((n) => n.type === "bp" && related.has(n.id));
    if (shown.length > 0) {
      const heading = mode === "direct" ? "Connected nodes" : "Upstream nodes";
      lines.push(`--- ${heading} (${shown.length}) ---`);
      for (const n of shown) lines.push(...describe(wiring, n));
    }
  }
  lines.push("", `Question: ${question || "(your question here)"}`);
  return lines.join("\n");
}
