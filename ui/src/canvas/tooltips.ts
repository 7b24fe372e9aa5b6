import type { NodeTooltipInfo } from "../types/canvas";
import { hidesExecLabel } from "./pins";
import type { CanvasEdge, CanvasNode } from "./types";
import { CanvasWiring, pinRef } from "./wiring";

/** Fills every labelled node's tooltip with its connections by canvas ids. */
export function buildNodeTooltips(
  nodes: CanvasNode[],
  edges: CanvasEdge[],
): void {
  const wiring = new CanvasWiring(nodes, edges);
  for (const node of nodes) {
    if (node.type !== "bp" || !node.data.label || !node.data.nodeType) continue;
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
    node.data.tooltip = info;
  }
}
