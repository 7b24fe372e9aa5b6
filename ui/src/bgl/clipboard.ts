// Parser of the Unreal Editor's clipboard text of graph nodes. Pure: text in, graph out; what it
// cannot read is named in the graph's `leftOut`, never dropped without a word.

import { parseClipboardPin } from "./clipboardPin";
import { readExtra } from "./clipboardProps";
import { closingQuote, escapedQuotedAt, unquotePropertyNames } from "./scan";
import { clipboardNodeTitle } from "./titles";
import { cutText, humanizeName, isWordChar } from "./text";
import type {
  ClipboardEdge,
  ClipboardGraph,
  ClipboardNode,
  ClipboardPin,
} from "./types";

export function parseClipboardText(
  text: string | null | undefined,
): ClipboardGraph {
  if (!text || !text.includes("Begin Object"))
    return { nodes: [], edges: [], leftOut: [] };
  const nodes: ClipboardNode[] = [];
  const notRead: string[] = [];
  let cutNode: string | undefined;
  for (const { text: blockText, whole } of objectBlocks(text)) {
    const read = readBlock(blockText, whole);
    if (read.node) nodes.push(read.node);
    else notRead.push(read.notRead);
    if (!whole) cutNode = read.node?.id ?? read.notRead;
  }
  return {
    nodes,
    edges: clipboardEdges(nodes),
    leftOut: leftOutLines(notRead, cutNode),
  };
}

// A long list of what was left out names the first few; the count says the rest.
const NAMED_AT_MOST = 10;

function leftOutLines(notRead: string[], cutNode: string | undefined) {
  const lines: string[] = [];
  if (notRead.length > 0) {
    const more = notRead.length - NAMED_AT_MOST;
    lines.push(
      `${notRead.length === 1 ? "1 node" : `${notRead.length} nodes`} not read: ` +
        notRead.slice(0, NAMED_AT_MOST).join(", ") +
        (more > 0 ? ` and ${more} more` : ""),
    );
  }
  if (cutNode !== undefined)
    lines.push(
      `the text ends inside a node: ${cutNode} lacks what followed the cut`,
    );
  return lines;
}

/**
 * Runs from a "Begin Object Class=" line to the next "End Object" line, both at column 0; a
 * run the text ends inside is given too, marked as not whole.
 */
function* objectBlocks(
  text: string,
): Generator<{ text: string; whole: boolean }> {
  let start = -1;
  for (let pos = 0; pos <= text.length;) {
    const newline = text.indexOf("\n", pos);
    const end = newline < 0 ? text.length : newline;
    if (start < 0) {
      if (text.startsWith("Begin Object Class=", pos)) start = pos;
    } else if (text.startsWith("End Object", pos)) {
      yield { text: text.slice(start, end), whole: true };
      start = -1;
    }
    pos = end + 1;
  }
  if (start >= 0) yield { text: text.slice(start).trimEnd(), whole: false };
}

/** Parses one object block; nothing when it is not a node of the graph. */
export function parseClipboardNode(blockText: string): ClipboardNode | null {
  return readBlock(blockText, true).node ?? null;
}

type BlockRead =
  | { node: ClipboardNode; notRead?: undefined }
  | { node?: undefined; notRead: string };

// How far a block's first line is quoted when it cannot be read.
const HEADER_SHOWN = 80;

/**
 * A node of any class is read: a plug-in's own nodes keep their pins and wires under a title
 * made from the class. Comment boxes, other editor objects and blocks without a readable header
 * stay out, named.
 */
function readBlock(blockText: string, whole: boolean): BlockRead {
  const block = unquotePropertyNames(
    blockText.includes("\r") ? blockText.replaceAll("\r\n", "\n") : blockText,
  );
  const newline = block.indexOf("\n");
  const headerLine = newline < 0 ? block : block.slice(0, newline);
  const header = readHeader(headerLine);
  if (!header) return { notRead: cutText(headerLine.trim(), HEADER_SHOWN) };
  if (header.nodeClass.endsWith("Comment"))
    return { notRead: commentBox(block, header.name) };
  if (!isGraphNode(header.nodeClass, block))
    return { notRead: `${header.name} (${header.nodeClass})` };
  const extra = readExtra(block);
  const { x, y } = readPosition(block);
  const node: ClipboardNode = {
    id: header.name,
    nodeClass: header.nodeClass,
    displayName: clipboardNodeTitle(header.nodeClass, extra),
    x,
    y,
    pins: readPins(block, whole),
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
  return { node };
}

const NODE_CLASS_PREFIXES = [
  "K2Node_",
  "AnimGraphNode_",
  "AnimStateNode",
  "MaterialGraphNode",
];
// Every graph node writes some of these; another editor object copied with the nodes does not.
const NODE_MARKS = [
  "CustomProperties Pin (",
  "NodeGuid=",
  "NodePosX=",
  "NodePosY=",
];

/** The editor's own node classes, and a plug-in's nodes by the properties every node has. */
function isGraphNode(nodeClass: string, block: string): boolean {
  return (
    NODE_CLASS_PREFIXES.some((p) => nodeClass.startsWith(p)) ||
    NODE_MARKS.some((mark) => block.includes(mark))
  );
}

const COMMENT_SHOWN = 40;

/** A comment box is named by its text, which says more to the user than its object name. */
function commentBox(block: string, name: string): string {
  const key = "NodeComment=";
  const at = block.indexOf(key);
  const comment = at < 0 ? undefined : escapedQuotedAt(block, at + key.length);
  const shown = comment?.replace(/\s+/g, " ").trim();
  return shown
    ? `comment box "${cutText(shown, COMMENT_SHOWN)}"`
    : `comment box ${name}`;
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
  if (nodeClass === "") return null;
  for (let i = 0; i < nodeClass.length; i++)
    if (!isWordChar(nodeClass.charCodeAt(i))) return null;
  let at = path.end;
  while (at < line.length && /\s/.test(line[at])) at++;
  if (at === path.end || !line.startsWith("Name=", at)) return null;
  const name = headerValue(line, at + 5);
  return name && name.value !== "" ? { nodeClass, name: name.value } : null;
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
 * opening one, quoted values passed over whole (they may hold brackets and escaped quotes).
 * An entry that never closes runs to the end of the block, or, where the text was cut inside
 * it, is not read.
 */
function readPins(block: string, whole: boolean): ClipboardPin[] {
  const marker = "CustomProperties Pin (";
  const pins: ClipboardPin[] = [];
  for (let at = block.indexOf(marker); at >= 0;) {
    const open = at + marker.length - 1;
    const close = balancingParen(block, open);
    if (close < 0 && !whole) break;
    const pin = parseClipboardPin(
      block.slice(open + 1, close < 0 ? block.length : close),
    );
    if (pin && !pin.hidden) pins.push(pin);
    at = close < 0 ? -1 : block.indexOf(marker, close + 1);
  }
  return pins;
}

/** The ")" that balances the "(" at `open`, outside quoted values; -1 when there is none. */
function balancingParen(text: string, open: number): number {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 34 /* " */) {
      i = closingQuote(text, i);
      if (i < 0) return -1;
    } else if (c === 40) depth++;
    else if (c === 41 && --depth === 0) return i;
  }
  return -1;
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
