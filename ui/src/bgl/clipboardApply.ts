// A graph parsed from the editor's clipboard text in the form apply_bgl_to_canvas takes.

import { containerCode } from "./bglFormat";
import { bglPinLabel } from "./text";
import type {
  ApplyGraph,
  ClipboardEdge,
  ClipboardNode,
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
  ["K2Node_PromotableOperator", "Op"],
  ["K2Node_CommutativeAssociativeBinaryOperator", "Op"],
  ["K2Node_DynamicCast", "Cast"],
  ["K2Node_Knot", "Knot"],
]);

/** The node-type code an imported clipboard node is stored with; "F" for every other class. */
export function importTypeOfNodeClass(nodeClass: string): NodeTypeCode {
  return TYPE_OF_NODE_CLASS.get(nodeClass) ?? "F";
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
