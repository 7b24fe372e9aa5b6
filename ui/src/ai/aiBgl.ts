// BGL written by the assistant: finding it in an answer, reading it into nodes and edges, and
// laying those out. Positions in the text are never used; the layout always decides.
import { readableArrows, unreadLine } from "../bgl/bglFormat";
import {
  readNodeLine,
  readPinLine,
  type PinEnd,
  type PinLine,
  type PinLink,
} from "../bgl/bglLines";
import type { ApplyEdge, ApplyNode } from "../types/graph";

export interface AiPin {
  bglId: string;
  name: string;
  direction: "input" | "output";
  pinType: string;
  container: string;
  defaultValue?: string;
}

export interface AiNode {
  bglId: string;
  nodeType: string;
  name: string;
  x: number;
  y: number;
  pins: AiPin[];
}

export interface AiEdge {
  fromBglId: string;
  toBglId: string;
}

export interface AiGraph {
  nodes: AiNode[];
  edges: AiEdge[];
}

const HEADER = "# BGL v2.0";
const FENCED = /```\w*\n(# BGL v2\.0[\s\S]*?)```/;

export function extractBglBlock(answer: string): string | null {
  const fenced = FENCED.exec(answer);
  if (fenced) return fenced[1].trim();
  const at = answer.indexOf(HEADER);
  return at < 0 ? null : answer.slice(at).trim();
}

// The assistant's own forms, narrower than the import tool's: node lines at the first column
// with ids and types of word characters, indented pin lines, an execution pin or a container
// code before a data type, and links only in the direction of the line's pin.
const WORD = /^\w+$/;
const CONTAINERS = new Set(["S", "A", "Map", "St"]);

const pinId = (nodeId: string, pinName: string) => `${nodeId}__${pinName}`;

function aiNode(raw: string, line: string): AiNode | null {
  const read = raw.startsWith("[") ? readNodeLine(line) : undefined;
  if (!read || !WORD.test(read.id) || !WORD.test(read.type)) return null;
  // Whatever follows the name, a position included, is left to the layout.
  return {
    bglId: read.id,
    nodeType: read.type,
    name: read.name,
    x: 0,
    y: 0,
    pins: [],
  };
}

function aiPin(nodeId: string, read: PinLine): AiPin | null {
  const exec = read.container === undefined && read.type === "exec";
  if (!exec && !CONTAINERS.has(read.container ?? "")) return null;
  const pin: AiPin = {
    bglId: pinId(nodeId, read.refName),
    name: read.name,
    direction: read.direction,
    pinType: exec ? "exec" : read.type === "float" ? "real" : read.type,
    container: read.container ?? "S",
  };
  if (!exec && read.defaultValue !== undefined)
    pin.defaultValue = read.defaultValue;
  return pin;
}

/** The edge a link of the pin's line stands for, when it runs the way such a pin may link. */
function linkEdge(pin: AiPin, { arrow, other }: PinLink): AiEdge | null {
  if (arrow === "->" && pin.direction === "output")
    return { fromBglId: pin.bglId, toBglId: pinId(other.node, other.pin) };
  if (arrow === "<-" && pin.direction === "input" && pin.pinType !== "exec")
    return { fromBglId: pinId(other.node, other.pin), toBglId: pin.bglId };
  return null;
}

export const parseAiBgl = (text: string): AiGraph => readAiBgl(text).graph;

/** The graph, and every line or link of the text that it does not hold, named. */
export function readAiBgl(text: string): { graph: AiGraph; unread: string[] } {
  const nodes: AiNode[] = [];
  // Each edge with the line that wrote it, to name it when it is dropped.
  const links: { edge: AiEdge; line: string }[] = [];
  const unread: string[] = [];
  // Data inputs whose default has the form "GetHealth_1.Health", with their lines.
  const references: { pin: AiPin; from: PinEnd; line: string }[] = [];
  let current: { node: AiNode; pins: Set<string> } | null = null;

  for (const [index, raw] of text.split("\n").entries()) {
    const trimmed = raw.trim();
    if (trimmed === "" || trimmed.startsWith("#")) continue;
    if (trimmed.startsWith("[")) {
      // Pins after a node line that cannot be read land nowhere else.
      const node = aiNode(raw, trimmed);
      current = node && { node, pins: new Set() };
      if (node) nodes.push(node);
      else unread.push(unreadLine(index, trimmed));
      continue;
    }
    const read = current && /^\s/.test(raw) ? readPinLine(trimmed) : undefined;
    const pin = current && read ? aiPin(current.node.bglId, read) : null;
    const source = unreadLine(index, readableArrows(trimmed));
    if (!current || !read || !pin) {
      unread.push(source);
      continue;
    }
    // A pin written once per target is one pin with each of its links.
    if (!current.pins.has(pin.bglId)) {
      current.pins.add(pin.bglId);
      current.node.pins.push(pin);
      if (read.reference && pin.direction === "input" && pin.pinType !== "exec")
        references.push({ pin, from: read.reference, line: source });
    }
    let whole =
      read.whole && (pin.pinType !== "exec" || read.defaultValue === undefined);
    for (const link of read.links) {
      const edge = linkEdge(pin, link);
      if (edge) links.push({ edge, line: source });
      else whole = false;
    }
    if (!whole) unread.push(source);
  }

  // As in the import tool's reader, a default naming a node of the text is a wire written as a
  // reference, never a value; one naming no pin of that node is said with the dropped links.
  const nodeIds = new Set(nodes.map((n) => n.bglId));
  for (const { pin, from, line } of references) {
    if (!nodeIds.has(from.node)) continue;
    delete pin.defaultValue;
    links.push({
      edge: { fromBglId: pinId(from.node, from.pin), toBglId: pin.bglId },
      line,
    });
  }

  layoutAiGraph(
    nodes,
    links.map((l) => l.edge),
  );
  const pinIds = new Set(nodes.flatMap((n) => n.pins.map((p) => p.bglId)));
  // A link may be written at both of its ends, or twice at one: storing it twice would break
  // the edges' uniqueness and fail the whole apply.
  const seen = new Set<string>();
  const edges: AiEdge[] = [];
  for (const { edge, line } of links) {
    if (!pinIds.has(edge.fromBglId) || !pinIds.has(edge.toBglId)) {
      unread.push(line);
      continue;
    }
    const key = `${edge.fromBglId}\n${edge.toBglId}`;
    if (seen.has(key)) continue;
    seen.add(key);
    edges.push(edge);
  }
  return { graph: { nodes, edges }, unread: [...new Set(unread)] };
}

const CHAIN_STEP = 340;
const CHAIN_Y = 200;
const LOOSE_STEP = 260;

/** Node id and pin name of a pin id: the text before the first "__", and up to a second one. */
function splitPinId(id: string): [string, string] {
  const parts = id.split("__");
  return [parts[0], parts[1] ?? ""];
}

export function layoutAiGraph(nodes: AiNode[], edges: AiEdge[]): void {
  if (nodes.length === 0) return;
  const byId = new Map<string, AiNode>();
  for (const n of nodes) if (!byId.has(n.bglId)) byId.set(n.bglId, n);

  const next = new Map<AiNode, AiNode | undefined>();
  for (const e of edges) {
    const [sourceId, pinName] = splitPinId(e.fromBglId);
    const source = byId.get(sourceId);
    if (!source || next.has(source) || pinName === "execute") continue;
    const leaves = source.pins.some(
      (p) =>
        p.bglId === e.fromBglId &&
        p.pinType === "exec" &&
        p.direction === "output",
    );
    if (leaves) next.set(source, byId.get(splitPinId(e.toBglId)[0]));
  }

  const chain = new Set<AiNode>();
  let at: AiNode | undefined =
    nodes.find((n) => n.nodeType === "FEntry") ?? nodes[0];
  while (at && !chain.has(at)) {
    at.x = CHAIN_STEP * chain.size;
    at.y = CHAIN_Y;
    chain.add(at);
    at = next.get(at);
  }
  let loose = 0;
  for (const n of nodes) {
    if (chain.has(n)) continue;
    n.x = LOOSE_STEP * loose++;
    n.y = 0;
  }
}

/** The graph as `apply_bgl_to_canvas` takes it. */
export function toApplyGraph(graph: AiGraph): {
  nodes: ApplyNode[];
  edges: ApplyEdge[];
} {
  return {
    nodes: graph.nodes.map((n) => ({
      bgl_id: n.bglId,
      node_type: n.nodeType,
      name: n.name,
      x: n.x,
      y: n.y,
      pins: n.pins.map((p) => ({
        bgl_id: p.bglId,
        name: p.name,
        direction: p.direction,
        pin_type: p.pinType,
        container: p.container,
        default_value: p.defaultValue ?? null,
      })),
    })),
    edges: graph.edges.map((e) => ({
      from_bgl_id: e.fromBglId,
      to_bgl_id: e.toBglId,
    })),
  };
}
