// Reader of pasted BGL text for the import tool: nodes, pins and links, laid out when the text
// carries no positions.

import type { ApplyEdge, ApplyNode, ApplyPin } from "../types/graph";
import { readableArrows, unreadLine } from "./bglFormat";
import { readNodeLine, readPinLine, type PinEnd } from "./bglLines";
import type { ApplyGraph, ReadGraph } from "./types";

const POSITION = /^@\s*([-\d.]+)\s*,\s*([-\d.]+)$/;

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
  // Defaults of the form "GetHealth_1.Health", with the pin's own key and its line.
  const references: {
    pin: ApplyPin;
    to: PinEnd;
    from: PinEnd;
    line: string;
  }[] = [];
  let positioned = false;

  for (const [index, raw] of text.split("\n").entries()) {
    const line = raw.trim();
    if (line === "" || line.startsWith("#")) continue;
    if (line.startsWith("[")) {
      const node = placedNode(line);
      // A node that cannot be read whole is left out, and its pins with it rather than
      // landing on the node before it.
      if (!node) {
        current = undefined;
        unread.push(unreadLine(index, line));
        continue;
      }
      current = { node: node.node, pins: new Map() };
      if (node.positioned) positioned = true;
      nodes.push(node.node);
      nodeById.set(node.node.bgl_id, node.node);
      pinsByNode.set(node.node.bgl_id, current.pins);
      continue;
    }
    const read = current && readPinLine(line);
    const source = unreadLine(index, readableArrows(line));
    if (!current || !read) {
      unread.push(source);
      continue;
    }
    const nodeId = current.node.bgl_id;
    // Links name a pin as the writers do: by its name, and its count when it shares the name.
    const id = pinId(nodeId, read.refName);
    const container = read.container ?? "S";
    const known = current.pins.get(read.refName);
    if (!known) {
      const pin: ApplyPin = {
        bgl_id: id,
        name: read.name,
        direction: read.direction,
        pin_type: read.type,
        container,
        default_value: read.defaultValue ?? null,
      };
      current.node.pins.push(pin);
      current.pins.set(read.refName, pin);
      if (read.reference)
        references.push({
          pin,
          to: { node: nodeId, pin: read.refName },
          from: read.reference,
          line: source,
        });
    }
    // A line repeating a pin's name for another kind of pin is read as that pin: said, as the
    // second pin it may have meant is not made.
    const merged =
      known !== undefined &&
      (known.direction !== read.direction ||
        known.pin_type !== read.type ||
        known.container !== container);
    if (!read.whole || merged) unread.push(source);
    for (const { arrow, other } of read.links) {
      links.push(
        arrow === "->"
          ? {
              line: source,
              fromPinId: id,
              fromNodeId: nodeId,
              fromPinName: read.name,
              toNodeId: other.node,
              toPinName: other.pin,
            }
          : {
              line: source,
              fromPinId: pinId(other.node, other.pin),
              fromNodeId: other.node,
              fromPinName: other.pin,
              toNodeId: nodeId,
              toPinName: read.refName,
            },
      );
    }
  }

  // A default naming a node of the text ("= GetHealth_1.Health") is a wire written as a
  // reference, never a value: one naming no pin of that node is said, and leaves none.
  for (const { pin, to, from, line } of references) {
    if (!nodeById.has(from.node)) continue;
    pin.default_value = null;
    if (!pinsByNode.get(from.node)!.has(from.pin)) {
      unread.push(line);
      continue;
    }
    links.push({
      fromPinId: pinId(from.node, from.pin),
      fromNodeId: from.node,
      fromPinName: from.pin,
      toNodeId: to.node,
      toPinName: to.pin,
    });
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

/** A node line read whole: its name and, when it gives one, a position of two numbers. */
function placedNode(
  line: string,
): { node: ApplyNode; positioned: boolean } | undefined {
  const read = readNodeLine(line);
  if (!read) return undefined;
  const node: ApplyNode = {
    bgl_id: read.id,
    node_type: read.type,
    name: read.name,
    x: 0,
    y: 0,
    pins: [],
  };
  if (read.after === "") return { node, positioned: false };
  const position = POSITION.exec(read.after);
  if (!position) return undefined;
  // "+ 0" turns a written -0 into 0.
  node.x = Number(position[1]) + 0;
  node.y = Number(position[2]) + 0;
  if (!Number.isFinite(node.x) || !Number.isFinite(node.y)) return undefined;
  return { node, positioned: true };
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
