// What the import tool reads from pasted text: its format, a name for the new function and the
// graph to store with the BGL text for the cache.

import { parseClipboardText } from "../bgl/clipboard";
import { clipboardGraphToApply } from "../bgl/clipboardApply";
import { renderBGL } from "../bgl/clipboardBgl";
import { readNodeLine } from "../bgl/bglLines";
import { readImportBgl } from "../bgl/importBgl";
import { firstQuoted, unquotePropertyNames } from "../bgl/scan";
import type { ApplyGraph, ClipboardGraph } from "../bgl/types";

export type ImportFormat = "bgl" | "clipboard" | "unknown";

export interface ImportPlan extends ApplyGraph {
  bglText: string;
  /** The lines or links of pasted BGL that the graph does not hold, named. */
  unread: string[];
  /** What pasted clipboard text holds that the graph does not, one line each. */
  leftOut: string[];
}

const CLIPBOARD_START = "Begin Object Class=";

/** The pasted text's format, judged by how it begins after leading white space. */
export function detectImportFormat(text: string): ImportFormat {
  // Only the start matters: a megabyte paste is not copied to trim it.
  const start = text.search(/\S/);
  if (start < 0) return "unknown";
  if (
    text.startsWith("# BGL v2.0", start) ||
    text.startsWith("# BGL v1.0", start)
  )
    return "bgl";
  if (text.startsWith(CLIPBOARD_START, start)) return "clipboard";
  return "unknown";
}

const BGL_ENTRY = /^\s*\[\w+\]\s+FEntry\s/;

function bglEntryName(text: string): string | null {
  for (let pos = 0; pos < text.length;) {
    const newline = text.indexOf("\n", pos);
    const end = newline < 0 ? text.length : newline;
    const line = text.slice(pos, end);
    // Only an entry's line is read whole; its title runs to the line's last quote.
    const entry = BGL_ENTRY.test(line) ? readNodeLine(line.trim()) : undefined;
    if (entry?.name) return entry.name;
    pos = end + 1;
  }
  return null;
}

function clipboardName(copy: string): string | null {
  // Property names in quotes read as the usual bare names.
  const text = unquotePropertyNames(copy);
  // The first quoted "…FunctionName=" value, also as the tail of a longer key.
  const functionName = firstQuoted(text, "FunctionName");
  if (functionName !== undefined) return functionName;
  const reference = text.indexOf("EventReference=(");
  if (reference < 0) return null;
  const close = text.indexOf(")", reference);
  const member = firstQuoted(
    text.slice(reference, close < 0 ? text.length : close),
    "MemberName",
  );
  return member === undefined
    ? null
    : member.replace(/^K2_/, "").replace(/_/g, " ");
}

/** A name for the new function read from the text, or null when it offers none. */
export function suggestFunctionName(text: string): string | null {
  switch (detectImportFormat(text)) {
    case "bgl":
      return bglEntryName(text);
    case "clipboard":
      return clipboardName(text);
    default:
      return null;
  }
}

/** The graph and cache text to store, or null when the text cannot be imported. */
export function planImport(text: string): ImportPlan | null {
  const format = detectImportFormat(text);
  if (format === "bgl") {
    const { graph, unread } = readImportBgl(text);
    return { ...graph, bglText: text, unread, leftOut: [] };
  }
  if (format !== "clipboard") return null;
  const parsed = parseClipboardText(text);
  return {
    ...ownPinIds(parsed, clipboardGraphToApply(parsed.nodes, parsed.edges)),
    bglText: renderBGL(parsed.nodes, parsed.edges, parsed.leftOut),
    unread: [],
    leftOut: parsed.leftOut,
  };
}

/**
 * Reroute nodes copied together carry the same pin ids, and a wire named by its pins alone would
 * land on whichever of them came last. A pin id that several nodes hold becomes each node's own
 * ("<node>:<pin>"; the editor's pin ids hold no colon), and every wire takes the ids of its own
 * two nodes. The applied graph lists its nodes and wires in the order of the parsed ones.
 */
function ownPinIds(parsed: ClipboardGraph, graph: ApplyGraph): ApplyGraph {
  const holders = new Map<string, number>();
  for (const node of parsed.nodes)
    for (const pin of new Set(node.pins.map((p) => p.id)))
      holders.set(pin, (holders.get(pin) ?? 0) + 1);
  const own = (node: string, pin: string) =>
    (holders.get(pin) ?? 0) > 1 ? `${node}:${pin}` : pin;
  return {
    nodes: graph.nodes.map((node) => ({
      ...node,
      pins: node.pins.map((pin) => ({
        ...pin,
        bgl_id: own(node.bgl_id, pin.bgl_id),
      })),
    })),
    edges: parsed.edges.map((edge) => ({
      from_bgl_id: own(edge.fromNode, edge.fromPin),
      to_bgl_id: own(edge.toNode, edge.toPin),
    })),
  };
}
