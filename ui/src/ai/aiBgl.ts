// BGL written by the assistant: finding it in an answer, reading it into nodes and edges, and
// laying those out. Positions in the text are never used; the layout always decides.
import { readableArrows, unreadLine } from "../bgl/bglFormat";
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

const NODE_LINE = /^\[(\w+)\]\s+(\w+)\s+"([^"]*)"/;
const EXEC_PIN = /^\s+(in|out)\s+exec\s+"([^"]*)"(.*)$/;
const DATA_PIN = /^\s+(in|out)\s+(S|A|Map|St)\s+(\S+)\s+"([^"]*)"(.*)$/;
const OUT_LINK = /^->\s*(\w+)\.(\w+)/;
const IN_LINK = /^<-\s*(\w+)\.(\w+)/;

// Whether the rest of a pin line was read whole: nothing, one link and no more, or a default. Only
// the first of several targets is read.
const readWhole = (
  rest: string,
  link: RegExpExecArray | false | null,
  takesDefault: boolean,
) =>
  rest === "" ||
  (link ? link[0] === rest : takesDefault && rest.startsWith("="));

const pinId = (nodeId: string, pinName: string) => `${nodeId}__${pinName}`;
const direction = (word: string) => (word === "in" ? "input" : "output");

export const parseAiBgl = (text: string): AiGraph => readAiBgl(text).graph;

/** The graph, and every line or link of the text that it does not hold, named. */
export function readAiBgl(text: string): { graph: AiGraph; unread: string[] } {
  const nodes: AiNode[] = [];
  const edges: AiEdge[] = [];
  // The line that wrote each edge, to name it when it is dropped.
  const edgeLines: string[] = [];
  const unread: string[] = [];
  let current: AiNode | null = null;

  for (const [index, raw] of text.split("\n").entries()) {
    const line = readableArrows(raw.trimEnd());
    const body = line.trimStart();
    if (body === "" || body.startsWith("#")) continue;
    const link = (edge: AiEdge) => {
      edges.push(edge);
      edgeLines.push(unreadLine(index, line));
    };
    const node = NODE_LINE.exec(line);
    if (node) {
      current = {
        bglId: node[1],
        nodeType: node[2],
        name: node[3],
        x: 0,
        y: 0,
        pins: [],
      };
      nodes.push(current);
      continue;
    }
    if (!current) {
      unread.push(unreadLine(index, line));
      continue;
    }
    const exec = EXEC_PIN.exec(line);
    if (exec) {
      const [, dir, name, restText] = exec;
      const rest = restText.trim();
      const target = dir === "out" && OUT_LINK.exec(rest);
      const id = pinId(current.bglId, name);
      current.pins.push({
        bglId: id,
        name,
        direction: direction(dir),
        pinType: "exec",
        container: "S",
      });
      if (target) link({ fromBglId: id, toBglId: pinId(target[1], target[2]) });
      if (!readWhole(rest, target, false)) unread.push(unreadLine(index, line));
      continue;
    }
    const data = DATA_PIN.exec(line);
    if (!data) {
      unread.push(unreadLine(index, line));
      continue;
    }
    const [, dir, container, type, name, restText] = data;
    const id = pinId(current.bglId, name);
    const pin: AiPin = {
      bglId: id,
      name,
      direction: direction(dir),
      pinType: type === "float" ? "real" : type,
      container,
    };
    current.pins.push(pin);
    const rest = restText.trim();
    const out = dir === "out" && OUT_LINK.exec(rest);
    const into = dir === "in" && IN_LINK.exec(rest);
    if (out) link({ fromBglId: id, toBglId: pinId(out[1], out[2]) });
    else if (into) link({ fromBglId: pinId(into[1], into[2]), toBglId: id });
    else if (rest.startsWith("=")) pin.defaultValue = rest.slice(1).trim();
    if (!readWhole(rest, out || into, true))
      unread.push(unreadLine(index, line));
  }

  layoutAiGraph(nodes, edges);
  const pinIds = new Set(nodes.flatMap((n) => n.pins.map((p) => p.bglId)));
  // A link may be written at both of its ends, or twice at one: storing it twice would break
  // the edges' uniqueness and fail the whole apply.
  const seen = new Set<string>();
  const kept = edges.filter((e, i) => {
    const key = `${e.fromBglId}\n${e.toBglId}`;
    if (!pinIds.has(e.fromBglId) || !pinIds.has(e.toBglId)) {
      unread.push(edgeLines[i]);
      return false;
    }
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  return { graph: { nodes, edges: kept }, unread: [...new Set(unread)] };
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
