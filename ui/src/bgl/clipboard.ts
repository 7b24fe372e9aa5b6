// Parser of the Unreal Editor's clipboard text of graph nodes. Pure: text in, graph out;
// whatever it cannot read is dropped.

import { parseClipboardPin } from "./clipboardPin";
import { readExtra } from "./clipboardProps";
import { unquotePropertyNames } from "./scan";
import { clipboardNodeTitle } from "./titles";
import { humanizeName, isWordChar } from "./text";
import type {
  ClipboardEdge,
  ClipboardGraph,
  ClipboardNode,
  ClipboardPin,
} from "./types";

const NODE_CLASS_PREFIXES = [
  "K2Node_",
  "AnimGraphNode_",
  "AnimStateNode",
  "MaterialGraphNode",
];

export function parseClipboardText(
  text: string | null | undefined,
): ClipboardGraph {
  if (!text || !text.includes("Begin Object")) return { nodes: [], edges: [] };
  const nodes: ClipboardNode[] = [];
  for (const block of objectBlocks(text)) {
    const node = parseClipboardNode(block);
    if (node) nodes.push(node);
  }
  return { nodes, edges: clipboardEdges(nodes) };
}

/** Runs from a "Begin Object Class=" line to the next "End Object" line, both at column 0. */
function* objectBlocks(text: string): Generator<string> {
  let start = -1;
  for (let pos = 0; pos <= text.length;) {
    const newline = text.indexOf("\n", pos);
    const end = newline < 0 ? text.length : newline;
    if (start < 0) {
      if (text.startsWith("Begin Object Class=", pos)) start = pos;
    } else if (text.startsWith("End Object", pos)) {
      yield text.slice(start, end);
      start = -1;
    }
    pos = end + 1;
  }
}

/** Parses one object block; nothing when its class is not a graph node class. */
export function parseClipboardNode(blockText: string): ClipboardNode | null {
  const block = unquotePropertyNames(
    blockText.includes("\r") ? blockText.replaceAll("\r\n", "\n") : blockText,
  );
  const newline = block.indexOf("\n");
  const header = readHeader(newline < 0 ? block : block.slice(0, newline));
  if (!header) return null;
  const extra = readExtra(block);
  const { x, y } = readPosition(block);
  const node: ClipboardNode = {
    id: header.name,
    nodeClass: header.nodeClass,
    displayName: clipboardNodeTitle(header.nodeClass, extra),
    x,
    y,
    pins: readPins(block),
    extra,
  };
  if (extra.NodeClass !== undefined) {
    const classPin = node.pins.find(
      (p) =>
        p.direction === "input" &&
        (p.name === "Class" || p.friendlyName === "Class"),
    );
    if (classPin && classPin.defaultValue === undefined) {
      const value = humanizeName(extra.NodeClass.replace(/_C$/, ""));
      if (value) classPin.defaultValue = value;
    }
  }
  return node;
}

/**
 * `Begin Object Class=/Script/Package.K2Node_X Name="K2Node_X_3"`; the editor may quote the
 * class or leave the name bare, and either form reads the same.
 */
function readHeader(line: string): { nodeClass: string; name: string } | null {
  const head = "Begin Object Class=";
  if (!line.startsWith(head)) return null;
  const path = headerValue(line, head.length);
  if (!path) return null;
  const nodeClass = path.value.slice(path.value.lastIndexOf(".") + 1);
  if (!NODE_CLASS_PREFIXES.some((p) => nodeClass.startsWith(p))) return null;
  for (let i = 0; i < nodeClass.length; i++)
    if (!isWordChar(nodeClass.charCodeAt(i))) return null;
  let at = path.end;
  while (at < line.length && /\s/.test(line[at])) at++;
  if (at === path.end || !line.startsWith("Name=", at)) return null;
  const name = headerValue(line, at + 5);
  return name && { nodeClass, name: name.value };
}

/** A quoted value up to its closing quote, or a bare one up to white space. */
function headerValue(
  line: string,
  start: number,
): { value: string; end: number } | null {
  if (line[start] === '"') {
    const close = line.indexOf('"', start + 1);
    if (close < 0) return null;
    return { value: line.slice(start + 1, close), end: close + 1 };
  }
  let end = start;
  while (end < line.length && !/\s/.test(line[end])) end++;
  return { value: line.slice(start, end), end };
}

/** NodePosX / NodePosY from the node's own level, not from its sub-objects. */
function readPosition(block: string): { x: number; y: number } {
  let x: number | undefined;
  let y: number | undefined;
  let depth = 0;
  for (
    let start = 0;
    start < block.length && (x === undefined || y === undefined);
  ) {
    const newline = block.indexOf("\n", start);
    const end = newline < 0 ? block.length : newline;
    const line = block.slice(start, end);
    const content = line.trimStart();
    if (content.startsWith("Begin Object")) depth++;
    else if (content.startsWith("End Object")) depth--;
    else if (depth === 1) {
      x ??= coordinate(line, POS_X);
      y ??= coordinate(line, POS_Y);
    }
    start = end + 1;
  }
  return { x: x ?? 0, y: y ?? 0 };
}

const POS_X = /NodePosX=(-?[0-9.]+)/;
const POS_Y = /NodePosY=(-?[0-9.]+)/;

function coordinate(line: string, pattern: RegExp): number | undefined {
  const match = pattern.exec(line);
  if (!match) return undefined;
  const value = Number.parseFloat(match[1]);
  return Number.isFinite(value) ? value : 0;
}

/**
 * Every "CustomProperties Pin (" entry: its text runs to the parenthesis that balances the
 * opening one (quotes are not special), or to the end of the block.
 */
function readPins(block: string): ClipboardPin[] {
  const marker = "CustomProperties Pin (";
  const pins: ClipboardPin[] = [];
  for (let at = block.indexOf(marker); at >= 0;) {
    const open = at + marker.length - 1;
    let depth = 0;
    let close = block.length;
    for (let i = open; i < block.length; i++) {
      const c = block.charCodeAt(i);
      if (c === 40) depth++;
      else if (c === 41 && --depth === 0) {
        close = i;
        break;
      }
    }
    const pin = parseClipboardPin(block.slice(open + 1, close));
    if (pin && !pin.hidden) pins.push(pin);
    at = close >= block.length ? -1 : block.indexOf(marker, close + 1);
  }
  return pins;
}

/**
 * Edges run from the output end to the input end. Execution links are read at both ends;
 * data links only where the input lists them. A link met twice gives one edge.
 */
function clipboardEdges(nodes: ClipboardNode[]): ClipboardEdge[] {
  const edges: ClipboardEdge[] = [];
  const seen = new Set<string>();
  for (const node of nodes) {
    for (const pin of node.pins) {
      const isOutput = pin.direction === "output";
      if (isOutput && pin.pinType !== "exec") continue;
      for (const link of pin.linkedTo) {
        const [fromNode, fromPin, toNode, toPin] = isOutput
          ? [node.id, pin.id, link.nodeId, link.pinId]
          : [link.nodeId, link.pinId, node.id, pin.id];
        const id = `${fromNode}:${fromPin}→${toNode}:${toPin}`;
        if (seen.has(id)) continue;
        seen.add(id);
        edges.push({ id, fromNode, fromPin, toNode, toPin });
      }
    }
  }
  return edges;
}

export type ClipboardNodeKind =
  | "event"
  | "entry"
  | "return"
  | "branch"
  | "variable"
  | "knot"
  | "macro"
  | "function";

/** The kind the canvas colours a node's header by. */
export function clipboardNodeKind(nodeClass: string): ClipboardNodeKind {
  switch (nodeClass) {
    case "K2Node_Event":
    case "K2Node_CustomEvent":
    case "K2Node_EnhancedInputAction":
    case "K2Node_EnhancedInputActionEvent":
      return "event";
    case "K2Node_FunctionEntry":
      return "entry";
    case "K2Node_FunctionResult":
      return "return";
    case "K2Node_IfThenElse":
    case "K2Node_Branch":
      return "branch";
    case "K2Node_VariableGet":
    case "K2Node_VariableSet":
      return "variable";
    case "K2Node_Knot":
      return "knot";
    case "K2Node_MacroInstance":
      return "macro";
    default:
      return "function";
  }
}
