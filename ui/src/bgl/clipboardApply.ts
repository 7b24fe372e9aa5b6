// A graph parsed from the editor's clipboard text in the form apply_bgl_to_canvas takes.

import { containerCode } from "./bglFormat";
import { bglTypeOfNodeClass } from "./clipboardBgl";
import { bglPinLabel } from "./text";
import type {
  ApplyGraph,
  ClipboardEdge,
  ClipboardNode,
  NodeTypeCode,
} from "./types";

/** An imported clipboard node's node-type code: BGL's, except "F" for K2Node_IsValid. */
export function importTypeOfNodeClass(nodeClass: string): NodeTypeCode {
  return nodeClass === "K2Node_IsValid" ? "F" : bglTypeOfNodeClass(nodeClass);
}

export function clipboardGraphToApply(
  nodes: ClipboardNode[],
  edges: ClipboardEdge[],
): ApplyGraph {
  return {
    nodes: nodes.map((node) => ({
      bgl_id: node.id,
      node_type: importTypeOfNodeClass(node.nodeClass),
      name: node.displayName,
      x: node.x,
      y: node.y,
      pins: node.pins.map((pin) => ({
        bgl_id: pin.id,
        name: bglPinLabel(pin),
        direction: pin.direction,
        pin_type: pin.pinType || "object",
        container: containerCode(pin.container),
        default_value: pin.defaultValue ?? null,
      })),
    })),
    edges: edges.map((edge) => ({
      from_bgl_id: edge.fromPin,
      to_bgl_id: edge.toPin,
    })),
  };
}
