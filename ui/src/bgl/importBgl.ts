// Reader of pasted BGL text for the import tool: nodes, pins and links, laid out when the text
// carries no positions.

import type { ApplyEdge, ApplyNode, ApplyPin } from "../types/graph";
import { readableArrows, unreadLine } from "./bglFormat";
import type { ApplyGraph, ReadGraph } from "./types";

// Each pattern is anchored and its parts cannot overlap, so a line is matched in one pass.
// A node's name runs to the last quote of its line, so it may hold quotes; what follows is
// nothing or a position.
const NODE_LINE = /^\[([^\]]+)\]\s+(\S+)\s+"([\s\S]*)"([\s\S]*)$/;
const POSITION = /^@\s*([-\d.]+)\s*,\s*([-\d.]+)$/;
const PIN_LINE = /^(in|out)\s+([^\s"]+)(?:\s+([^\s"]+))?\s+"([^"]+)"([\s\S]*)$/;
const LINK = /^(->|<-)\s*([^.\s][^.]*)\.([\s\S]+)$/;
const REFERENCE = /^(\w+)\.([\s\S]+)$/;
const NEXT_TARGET = /\s*,\s*(?=->)/;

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
    const trimmed = raw.trim();
    if (trimmed === "" || trimmed.startsWith("#")) continue;
    if (trimmed.startsWith("[")) {
      // A node line is read as written: the BGL tab draws no arrows in it.
      const read = readNodeLine(trimmed);
      // A node that cannot be read whole is left out, and its pins with it rather than
      // landing on the node before it.
      if (!read) {
        current = undefined;
        unread.push(unreadLine(index, trimmed));
        continue;
      }
      current = { node: read.node, pins: new Map() };
      if (read.positioned) positioned = true;
      nodes.push(read.node);
      nodeById.set(read.node.bgl_id, read.node);
      pinsByNode.set(read.node.bgl_id, current.pins);
      continue;
    }
    const line = readableArrows(trimmed);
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
    if (rest === "" || rest.startsWith("=")) continue;
    const source = unreadLine(index, line);
    // An execution output may list its targets on one line: "-> A_1.execute, -> B_1.execute".
    for (const part of rest.startsWith("->")
      ? rest.split(NEXT_TARGET)
      : [rest]) {
      const link = LINK.exec(part);
      if (!link) {
        unread.push(source);
        break;
      }
      const [, arrow, otherNode, otherPinText] = link;
      const otherPin = otherPinText.trim();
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

/** A node line read whole: its name and, when it gives one, a position of two numbers. */
function readNodeLine(
  line: string,
): { node: ApplyNode; positioned: boolean } | undefined {
  const match = NODE_LINE.exec(line);
  if (!match) return undefined;
  const [, id, type, name, after] = match;
  const node: ApplyNode = {
    bgl_id: id,
    node_type: type,
    name,
    x: 0,
    y: 0,
    pins: [],
  };
  const rest = after.trim();
  if (rest === "") return { node, positioned: false };
  const position = POSITION.exec(rest);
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
