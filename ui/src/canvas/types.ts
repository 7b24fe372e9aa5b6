import type { Edge, Node } from "@xyflow/react";

export type CanvasNodeKind =
  | "entry"
  | "event"
  | "function"
  | "branch"
  | "variable"
  | "macro"
  | "value"
  | "return";

export interface CanvasPin {
  id: string;
  label: string;
  type: string;
  defaultValue?: string;
  connected: boolean;
}

export interface CanvasNodeData extends Record<string, unknown> {
  label: string;
  nodeType: CanvasNodeKind;
  isPure: boolean;
  primaryPinType?: string;
  inputs: CanvasPin[];
  outputs: CanvasPin[];
  nodeIndex?: number;
  isPlaced?: boolean;
  execOut?: boolean;
}

export interface RerouteNodeData extends Record<string, unknown> {
  color: string;
  inPinId: string;
  outPinId: string;
  nodeIndex?: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface CanvasEdgeData extends Record<string, unknown> {
  color: string;
  isExec: boolean;
  waypoints: Point[];
  onWaypointChange?: (edgeId: string, waypoints: Point[]) => void;
  spreadOffset?: number;
}

export type BpFlowNode = Node<CanvasNodeData, "bp">;
export type RerouteFlowNode = Node<RerouteNodeData, "reroute">;
export type CanvasNode = BpFlowNode | RerouteFlowNode;
export type CanvasEdge = Edge<CanvasEdgeData, "reroutable" | "orthogonal">;

/** Edge id to its waypoints, one map per wire style. */
export type WaypointMap = Record<string, Point[]>;

export type WireStyle = "bezier" | "step";
