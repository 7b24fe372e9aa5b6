import { createContext } from "react";
import type { NodeTooltipInfo } from "../types/canvas";
import { hidesExecLabel } from "./pins";
import type { CanvasEdge, CanvasNode } from "./types";
import { CanvasWiring, pinRef } from "./wiring";

/** A labelled node's connections by canvas ids, for its tooltip; null for other nodes. */
export function nodeTooltip(
  wiring: CanvasWiring,
  node: CanvasNode,
): NodeTooltipInfo | null {
  if (node.type !== "bp" || !node.data.label || !node.data.nodeType)
    return null;
  const info: NodeTooltipInfo = {
    bglId: wiring.bglId(node.id),
    execFrom: [],
    execTo: [],
    inputs: [],
    outputs: [],
  };
  for (const pin of node.data.inputs) {
    const edge = wiring.into(node.id, pin.id);
    if (pin.type === "exec") {
      if (!edge) continue;
      const label = wiring.sourceLabel(edge);
      info.execFrom.push(
        pinRef(wiring.bglId(edge.source), hidesExecLabel(label) ? "" : label),
      );
    } else if (edge) {
      info.inputs.push({
        name: pin.label,
        from: pinRef(wiring.bglId(edge.source), wiring.sourceLabel(edge)),
      });
    } else {
      info.inputs.push({ name: pin.label, val: pin.defaultValue ?? "" });
    }
  }
  for (const pin of node.data.outputs) {
    const wires = wiring.from(node.id, pin.id);
    if (pin.type === "exec") {
      const name = hidesExecLabel(pin.label) ? "then" : pin.label;
      for (const edge of wires)
        info.execTo.push({ pin: name, to: wiring.bglId(edge.target) });
    } else if (wires.length > 0) {
      info.outputs.push({
        name: pin.label,
        to: wires.map((e) =>
          pinRef(wiring.bglId(e.target), wiring.targetLabel(e)),
        ),
      });
    }
  }
  return info;
}

// Tooltips are made when a card is hovered, from the wires as they are then: the graph is
// read once per change of its wires, not once per node when it opens.
export function tooltipSource(
  nodes: () => CanvasNode[],
  edges: () => CanvasEdge[],
) {
  let made: {
    edges: CanvasEdge[];
    count: number;
    wiring: CanvasWiring;
  } | null = null;
  return (id: string): ReturnType<TooltipSource> => {
    const ns = nodes();
    const es = edges();
    if (made?.edges !== es || made.count !== ns.length)
      made = { edges: es, count: ns.length, wiring: new CanvasWiring(ns, es) };
    const node = made.wiring.node(id);
    return node ? nodeTooltip(made.wiring, node) : null;
  };
}

export type TooltipSource = (id: string) => NodeTooltipInfo | null;

/** The shown graph's tooltip source, for its cards. */
export const TooltipOf = createContext<TooltipSource>(() => null);
