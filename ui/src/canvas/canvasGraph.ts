// A function's graph, stored or parsed from its editor text, as canvas nodes and wires.
import { parseClipboardText } from "../bgl/clipboard";
import type { FunctionGraph } from "../types/graph";
import { pinColor } from "./colors";
import { buildCanvasEdge, spreadParallelEdges, type EdgeEnds } from "./edges";
import {
  clipboardNodeToFlow,
  numberCanvasNodes,
  placeholderNode,
  storedNodeToFlow,
} from "./flowNodes";
import { applicablePositions, type StoredPositions } from "./layoutStorage";
import type { CanvasEdge, CanvasNode, Point, WaypointMap } from "./types";

export interface CanvasGraph {
  nodes: CanvasNode[];
  edges: CanvasEdge[];
  pinTypes: Map<string, string>;
  /** The stored edge ids; null when the graph was drawn from editor text and has none. */
  storedEdgeIds: Set<string> | null;
  /** The saved positions were dropped: their node count no longer matches. */
  positionsStale: boolean;
  /** What the editor text holds that the graph drawn from it does not, one line each. */
  leftOut: string[];
}

export interface CanvasGraphOptions {
  functionName: string;
  saved: StoredPositions;
  waypoints: WaypointMap;
  onWaypointChange: (edgeId: string, waypoints: Point[]) => void;
  style: string;
}

/** A reroute takes the colour of the last wire met at it. */
function rerouteColors(ends: EdgeEnds[], pinTypes: Map<string, string>) {
  const colors = new Map<string, string>();
  for (const e of ends) {
    const color = pinColor(pinTypes.get(e.sourceHandle) ?? "object");
    colors.set(e.source, color);
    colors.set(e.target, color);
  }
  return colors;
}

function finish(
  nodes: CanvasNode[],
  ends: EdgeEnds[],
  pinTypes: Map<string, string>,
  options: CanvasGraphOptions,
) {
  const edges = ends.map((e) =>
    buildCanvasEdge(
      e,
      pinTypes,
      options.waypoints,
      options.onWaypointChange,
      options.style,
    ),
  );
  spreadParallelEdges(edges);
  const positions = applicablePositions(options.saved, nodes.length);
  if (positions)
    for (const node of nodes) {
      const p = positions.get(node.id);
      if (p) node.position = p;
    }
  numberCanvasNodes(nodes);
  return { nodes, edges, positionsStale: positions === null };
}

export function buildCanvasGraph(
  graph: FunctionGraph,
  options: CanvasGraphOptions,
): CanvasGraph {
  const pinTypes = new Map<string, string>();
  if (graph.nodes.length > 0) {
    const connected = new Set<string>();
    for (const e of graph.edges) {
      connected.add(e.from_pin);
      connected.add(e.to_pin);
    }
    for (const node of graph.nodes)
      for (const pin of node.pins) {
        pinTypes.set(pin.id, pin.pin_type);
        if (pin.linked_to.length > 0) connected.add(pin.id);
      }
    const ends = graph.edges.map((e) => ({
      id: e.id,
      source: e.from_node,
      sourceHandle: e.from_pin,
      target: e.to_node,
      targetHandle: e.to_pin,
    }));
    const colors = rerouteColors(ends, pinTypes);
    const nodes = graph.nodes.map((n) =>
      storedNodeToFlow(n, connected, colors),
    );
    return {
      ...finish(nodes, ends, pinTypes, options),
      pinTypes,
      storedEdgeIds: new Set(graph.edges.map((e) => e.id)),
      leftOut: [],
    };
  }
  const parsed = parseClipboardText(graph.raw_content);
  if (parsed.nodes.length > 0) {
    const connected = new Set(parsed.edges.map((e) => e.toPin));
    for (const node of parsed.nodes)
      for (const pin of node.pins) pinTypes.set(pin.id, pin.pinType);
    const ends = parsed.edges.map((e) => ({
      id: e.id,
      source: e.fromNode,
      sourceHandle: e.fromPin,
      target: e.toNode,
      targetHandle: e.toPin,
    }));
    const colors = rerouteColors(ends, pinTypes);
    const nodes = parsed.nodes.map((n) =>
      clipboardNodeToFlow(n, connected, colors),
    );
    return {
      ...finish(nodes, ends, pinTypes, options),
      pinTypes,
      storedEdgeIds: null,
      leftOut: parsed.leftOut,
    };
  }
  // Text that gave no node at all still says what it held.
  return { ...placeholderGraph(options.functionName), leftOut: parsed.leftOut };
}

export function placeholderGraph(functionName: string): CanvasGraph {
  return {
    nodes: [placeholderNode(functionName)],
    edges: [],
    pinTypes: new Map(),
    storedEdgeIds: null,
    positionsStale: false,
    leftOut: [],
  };
}
