// Graph shapes shared by the text engines and the page code that reads them. The stored
// graph and the apply records are the command records of ../types/graph.

import type { ApplyEdge, ApplyNode } from "../types/graph";

export type PinDirection = "input" | "output";

/** The short node-kind code used in the database, in BGL and towards the plug-in. */
export type NodeTypeCode =
  | "FEntry"
  | "FResult"
  | "Ev"
  | "G"
  | "Sv"
  | "Br"
  | "Seq"
  | "Mc"
  | "Op"
  | "Cast"
  | "Knot"
  | "F";

// ---- Editor clipboard text, parsed ----

export interface ClipboardLink {
  nodeId: string;
  pinId: string;
}

export interface ClipboardPin {
  id: string;
  name: string;
  friendlyName: string;
  direction: PinDirection;
  pinType: string;
  container?: "array" | "map" | "set";
  /** Never the empty text: absent instead. */
  defaultValue?: string;
  hidden: boolean;
  linkedTo: ClipboardLink[];
}

/** The node properties the parser looks for; only those found are present. */
export type ClipboardExtraKey =
  | "FunctionReference.MemberName"
  | "EventReference.MemberName"
  | "VariableReference.MemberName"
  | "MacroGraphReference.MacroGraph"
  | "CustomFunctionName"
  | "SelectedFunctionName"
  | "TargetType"
  | "StructType"
  | "InputActionName"
  | "InputAxisName"
  | "InputAction"
  | "bCanHaveOutputs"
  | "CachedNodeTitle"
  | "DelegateReference.MemberName"
  | "NodeClass";

export type ClipboardExtra = Partial<Record<ClipboardExtraKey, string>>;

export interface ClipboardNode {
  id: string;
  nodeClass: string;
  displayName: string;
  x: number;
  y: number;
  /** Visible pins only, in text order. */
  pins: ClipboardPin[];
  extra: ClipboardExtra;
}

export interface ClipboardEdge {
  /** "<fromNode>:<fromPin>→<toNode>:<toPin>" */
  id: string;
  fromNode: string;
  fromPin: string;
  toNode: string;
  toPin: string;
}

export interface ClipboardGraph {
  nodes: ClipboardNode[];
  edges: ClipboardEdge[];
  /** What the text holds that the graph does not, one line each, for the user; empty when none. */
  leftOut: string[];
}

/** A parsed graph in the form apply_bgl_to_canvas takes, without the function id. */
export interface ApplyGraph {
  nodes: ApplyNode[];
  edges: ApplyEdge[];
}

/** A graph read from text, and the lines or links of the text it does not hold, named. */
export interface ReadGraph {
  graph: ApplyGraph;
  unread: string[];
}
