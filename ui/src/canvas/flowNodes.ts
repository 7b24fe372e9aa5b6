// Graph nodes, stored or parsed from editor text, as canvas nodes.
import { Position } from "@xyflow/react";
import { clipboardNodeKind } from "../bgl/clipboard";
import type { ClipboardNode, ClipboardPin } from "../bgl/types";
import type { GraphNode } from "../types/graph";
import { cardLayout } from "./cardLayout";
import { storedNodeKind } from "./colors";
import { canvasPinLabel } from "./pins";
import type {
  BpFlowNode,
  CanvasNode,
  CanvasNodeKind,
  CanvasPin,
  RerouteFlowNode,
} from "./types";

export const DEFAULT_REROUTE_COLOR = "#aaa";
export const REROUTE_SIZE = 14;

// Sizes and handles given up front count as measured: the library then culls unseen nodes
// from the first frame and draws wires without reading the page's layout.
function sizedCard(
  id: string,
  position: { x: number; y: number },
  data: BpFlowNode["data"],
): BpFlowNode {
  const { width, height, handles } = cardLayout(data);
  return {
    id,
    type: "bp",
    position,
    width,
    height,
    measured: { width, height },
    handles,
    data,
  };
}

function rerouteNode(
  id: string,
  position: { x: number; y: number },
  color: string | undefined,
  pins: { id: string; direction: string }[],
): RerouteFlowNode {
  const inPinId = pins.find((p) => p.direction === "input")?.id ?? "in";
  const outPinId = pins.find((p) => p.direction === "output")?.id ?? "out";
  const middle = REROUTE_SIZE / 2 - 0.5;
  return {
    id,
    type: "reroute",
    position,
    width: REROUTE_SIZE,
    height: REROUTE_SIZE,
    measured: { width: REROUTE_SIZE, height: REROUTE_SIZE },
    handles: [
      {
        id: inPinId,
        type: "target",
        position: Position.Left,
        x: -0.5,
        y: middle,
        width: 1,
        height: 1,
      },
      {
        id: outPinId,
        type: "source",
        position: Position.Right,
        x: REROUTE_SIZE - 0.5,
        y: middle,
        width: 1,
        height: 1,
      },
    ],
    selectable: true,
    draggable: true,
    data: { color: color ?? DEFAULT_REROUTE_COLOR, inPinId, outPinId },
  };
}

function isStoredReroute(node: GraphNode): boolean {
  const type = node.node_type.toLowerCase();
  const name = node.name.toLowerCase();
  return (
    type.includes("knot") ||
    type.includes("reroute") ||
    name === "reroute node" ||
    name === "reroute"
  );
}

export function storedNodeToFlow(
  node: GraphNode,
  connected: ReadonlySet<string>,
  rerouteColors: ReadonlyMap<string, string>,
): CanvasNode {
  const position = { x: node.x, y: node.y };
  if (isStoredReroute(node))
    return rerouteNode(
      node.id,
      position,
      rerouteColors.get(node.id),
      node.pins,
    );
  const pin = (p: GraphNode["pins"][number], input: boolean): CanvasPin => ({
    id: p.id,
    label: p.name,
    type: p.pin_type,
    ...(input && p.default_value !== null
      ? { defaultValue: p.default_value }
      : {}),
    connected: connected.has(p.id),
  });
  const primary =
    node.node_type === "G"
      ? node.pins.find((p) => p.direction === "output" && p.pin_type !== "exec")
          ?.pin_type
      : undefined;
  return sizedCard(node.id, position, {
    label: node.name,
    nodeType: storedNodeKind(node.node_type, node.name),
    isPure: !node.pins.some((p) => p.pin_type === "exec"),
    ...(primary ? { primaryPinType: primary } : {}),
    inputs: node.pins
      .filter((p) => p.direction === "input")
      .map((p) => pin(p, true)),
    outputs: node.pins
      .filter((p) => p.direction === "output")
      .map((p) => pin(p, false)),
  });
}

// The editor leaves an unwired target pin empty; it means the node's own object.
function showsSelf(
  pin: ClipboardPin,
  label: string,
  connected: boolean,
): boolean {
  return (
    pin.pinType === "object" &&
    (pin.name === "self" || label.toLowerCase() === "target") &&
    !connected &&
    pin.defaultValue === undefined
  );
}

export function clipboardNodeToFlow(
  node: ClipboardNode,
  connectedInputs: ReadonlySet<string>,
  rerouteColors: ReadonlyMap<string, string>,
): CanvasNode {
  const position = { x: node.x, y: node.y };
  if (node.nodeClass === "K2Node_Knot" || node.displayName === "Reroute")
    return rerouteNode(
      node.id,
      position,
      rerouteColors.get(node.id),
      node.pins,
    );
  const pins = (direction: string) =>
    node.pins
      .filter((p) => p.direction === direction)
      .map((p): CanvasPin => {
        const label = canvasPinLabel(p);
        const connected =
          direction === "input"
            ? connectedInputs.has(p.id)
            : p.linkedTo.length > 0;
        const defaultValue =
          direction !== "input"
            ? undefined
            : showsSelf(p, label, connected)
              ? "self"
              : p.defaultValue;
        return {
          id: p.id,
          label,
          type: p.pinType,
          ...(defaultValue !== undefined ? { defaultValue } : {}),
          connected,
        };
      });
  const primary =
    node.nodeClass === "K2Node_VariableGet"
      ? node.pins.find((p) => p.direction === "output" && p.pinType !== "exec")
          ?.pinType
      : undefined;
  const kind = clipboardNodeKind(node.nodeClass);
  return sizedCard(node.id, position, {
    label: node.displayName,
    nodeType: (kind === "knot" ? "value" : kind) as CanvasNodeKind,
    isPure: !node.pins.some((p) => p.pinType === "exec"),
    ...(primary ? { primaryPinType: primary } : {}),
    inputs: pins("input"),
    outputs: pins("output"),
  });
}

export const PLACEHOLDER_ID = "placeholder";

/** Shown when a function has no graph: its name and one execution output. */
export function placeholderNode(functionName: string): BpFlowNode {
  return sizedCard(
    PLACEHOLDER_ID,
    { x: 80, y: 120 },
    {
      label: functionName,
      nodeType: "entry",
      isPure: false,
      inputs: [],
      outputs: [],
      execOut: true,
    },
  );
}

/** Numbers nodes of one lower-cased label from 1, in node order; reroutes share the empty label. */
export function numberCanvasNodes(nodes: CanvasNode[]): void {
  const counts = new Map<string, number>();
  for (const node of nodes) {
    const label = node.type === "bp" ? node.data.label.toLowerCase() : "";
    const n = (counts.get(label) ?? 0) + 1;
    counts.set(label, n);
    node.data.nodeIndex = n;
  }
}

/** The id the canvas gives a node in search, tooltips and the node menu: Label_N. */
export function canvasBglId(
  label: string,
  nodeIndex: number | undefined,
): string {
  return `${label.replace(/\s+/g, "")}_${nodeIndex ?? 1}`;
}
