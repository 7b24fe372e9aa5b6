// Reader of pasted BGL text for the import tool: nodes, pins and links, laid out when the text
// carries no positions.

import type { ApplyEdge, ApplyNode, ApplyPin } from "../types/graph";
import { readableArrows, unreadLine } from "./bglFormat";
import type { ApplyGraph, ReadGraph } from "./types";

// Each pattern is anchored and its parts cannot overlap, so a line is matched in one pass.
const NODE_LINE =
  /^\[([^\]]+)\]\s+(\S+)\s+"([^"]+)"(?:\s*@\s*([-\d.]+)\s*,\s*([-\d.]+))?/;
const PIN_LINE = /^(in|out)\s+([^\s"]+)(?:\s+([^\s"]+))?\s+"([^"]+)"([\s\S]*)$/;
const LINK = /^(->|<-)\s*([^.\s][^.]*)\.([\s\S]+)$/;
const REFERENCE = /^(\w+)\.([\s\S]+)$/;

const STEP_X = 300;
const CHAIN_Y = 250;

interface PendingLink {
  /** The line that wrote it, to name it when it is dropped; none for a reference default. */
  line?: string;
  fromPinId: string;
  fromNodeId: string;
  fromPinName: string;
  toNodeId: string;
  toPinName: string;
}

const pinId = (nodeId: string, name: string) => `${nodeId}::${name}`;
const hasExec = (node: ApplyNode) =>
  node.pins.some((p) => p.pin_type === "exec");

export const parseImportBgl = (text: string): ApplyGraph =>
  readImportBgl(text).graph;

/** The graph, and every line or link of the text that it does not hold. */
export function readImportBgl(text: string): ReadGraph {
  const unread: string[] = [];
  const nodes: ApplyNode[] = [];
  const links: PendingLink[] = [];
  // Pins by name for the latest node of each id: a repeated id starts a fresh map.
  const pinsByNode = new Map<string, Map<string, ApplyPin>>();
  const nodeById = new Map<string, ApplyNode>();
  let current: { node: ApplyNode; pins: Map<string, ApplyPin> } | undefined;
  let positioned = false;

  for (const [index, raw] of text.split("\n").entries()) {
    const line = readableArrows(raw.trim());
    if (line === "" || line.startsWith("#")) continue;
    const nodeMatch = NODE_LINE.exec(line);
    if (nodeMatch) {
      const [, id, type, name, x, y] = nodeMatch;
      if (x !== undefined) positioned = true;
      const node: ApplyNode = {
        bgl_id: id,
        node_type: type,
        name,
        x: coordinate(x),
        y: coordinate(y),
        pins: [],
      };
      current = { node, pins: new Map() };
      nodes.push(node);
      nodeById.set(id, node);
      pinsByNode.set(id, current.pins);
      continue;
    }
    const pinMatch = current && PIN_LINE.exec(line);
    if (!current || !pinMatch) {
      unread.push(unreadLine(index, line));
      continue;
    }
    const [, direction, first, second, name, restText] = pinMatch;
    const rest = restText.trim();
    const nodeId = current.node.bgl_id;
    const id = pinId(nodeId, name);
    if (!current.pins.has(name)) {
      const pin: ApplyPin = {
        bgl_id: id,
        name,
        direction: direction === "in" ? "input" : "output",
        pin_type: second ?? first,
        container: second === undefined ? "S" : first,
        default_value: rest.startsWith("=") ? rest.slice(1).trim() : null,
      };
      current.node.pins.push(pin);
      current.pins.set(name, pin);
    }
    const link = LINK.exec(rest);
    if (!link) {
      if (rest !== "" && !rest.startsWith("="))
        unread.push(unreadLine(index, line));
      continue;
    }
    const [, arrow, otherNode, otherPinText] = link;
    const otherPin = otherPinText.trim();
    const source = unreadLine(index, line);
    links.push(
      arrow === "->"
        ? {
            line: source,
            fromPinId: id,
            fromNodeId: nodeId,
            fromPinName: name,
            toNodeId: otherNode,
            toPinName: otherPin,
          }
        : {
            line: source,
            fromPinId: pinId(otherNode, otherPin),
            fromNodeId: otherNode,
            fromPinName: otherPin,
            toNodeId: nodeId,
            toPinName: name,
          },
    );
  }

  // A default that names a pin of the text ("= GetHealth_1.Health") is a link written as a reference.
  for (const node of nodes) {
    for (const pin of node.pins) {
      const reference =
        typeof pin.default_value === "string"
          ? REFERENCE.exec(pin.default_value)
          : null;
      if (!reference || !pinsByNode.get(reference[1])?.has(reference[2]))
        continue;
      const [, sourceNode, sourcePin] = reference;
      links.push({
        fromPinId: pinId(sourceNode, sourcePin),
        fromNodeId: sourceNode,
        fromPinName: sourcePin,
        toNodeId: node.bgl_id,
        toPinName: pin.name,
      });
      pin.default_value = null;
    }
  }

  const edges: ApplyEdge[] = [];
  const seen = new Set<string>();
  for (const link of links) {
    const target = pinsByNode.get(link.toNodeId)?.get(link.toPinName);
    if (!target) {
      if (link.line !== undefined) unread.push(link.line);
      continue;
    }
    const key = `${link.fromPinId}\n${target.bgl_id}`;
    if (seen.has(key)) continue;
    seen.add(key);
    edges.push({ from_bgl_id: link.fromPinId, to_bgl_id: target.bgl_id });
  }

  if (!positioned) layOut(nodes, links, nodeById);
  return { graph: { nodes, edges }, unread: [...new Set(unread)] };
}

function coordinate(text: string | undefined): number {
  const value = text === undefined ? 0 : Number.parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}

/**
 * The execution chain from the function entry goes left to right on one row, other nodes with
 * execution pins after it; each pure node sits above and left of the first node it feeds.
 */
function layOut(
  nodes: ApplyNode[],
  links: PendingLink[],
  nodeById: Map<string, ApplyNode>,
): void {
  const next = new Map<string, string>();
  for (const link of links) {
    if (["then", "execute", "Completed"].includes(link.fromPinName))
      next.set(link.fromNodeId, link.toNodeId);
  }
  for (const link of links) {
    if (
      next.has(link.fromNodeId) ||
      link.toPinName !== "execute" ||
      !nodeById.has(link.toNodeId)
    )
      continue;
    const source = nodeById.get(link.fromNodeId);
    if (
      source?.pins.some(
        (p) => p.pin_type === "exec" && p.direction === "output",
      )
    ) {
      next.set(link.fromNodeId, link.toNodeId);
    }
  }

  const row: ApplyNode[] = [];
  const placed = new Set<ApplyNode>();
  for (
    let node = nodes.find((n) => n.node_type === "FEntry");
    node && !placed.has(node);
  ) {
    row.push(node);
    placed.add(node);
    const following = next.get(node.bgl_id);
    node = following === undefined ? undefined : nodeById.get(following);
  }
  for (const node of nodes) {
    if (!placed.has(node) && hasExec(node)) {
      row.push(node);
      placed.add(node);
    }
  }
  row.forEach((node, k) => {
    node.x = k * STEP_X;
    node.y = CHAIN_Y;
  });

  const firstConsumer = new Map<string, ApplyNode>();
  for (const link of links) {
    const consumer = nodeById.get(link.toNodeId);
    if (consumer && !firstConsumer.has(link.fromNodeId))
      firstConsumer.set(link.fromNodeId, consumer);
  }
  for (const node of nodes) {
    if (hasExec(node)) continue;
    const consumer = firstConsumer.get(node.bgl_id);
    node.x = (consumer ? consumer.x : 0) - 20;
    node.y = (consumer ? consumer.y : CHAIN_Y) - 80;
  }
}
