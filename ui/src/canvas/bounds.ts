// The area a graph covers. Every canvas node carries its size from the start, so the first view
// fits cards that are not drawn yet.
import type { Rect } from "@xyflow/react";
import type { CanvasNode } from "./types";

/** A node's size as measured, or as it was given before it was drawn. */
export function nodeSize(node: CanvasNode): { width: number; height: number } {
  return {
    width: node.measured?.width ?? node.width ?? 0,
    height: node.measured?.height ?? node.height ?? 0,
  };
}

export function graphBounds(nodes: CanvasNode[]): Rect | null {
  if (nodes.length === 0) return null;
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const node of nodes) {
    const { width, height } = nodeSize(node);
    x0 = Math.min(x0, node.position.x);
    y0 = Math.min(y0, node.position.y);
    x1 = Math.max(x1, node.position.x + width);
    y1 = Math.max(y1, node.position.y + height);
  }
  return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}
