// The area a graph covers, from measured sizes where the library has them and estimates
// elsewhere: cards off screen are never drawn, so never measured, and the view must still fit
// them all.
import type { Rect } from "@xyflow/react";
import type { CanvasNode } from "./types";

const CARD_WIDTH = 200;
const HEADER_HEIGHT = 26;
const ROW_HEIGHT = 20;

function estimatedSize(node: CanvasNode): { width: number; height: number } {
  if (node.type === "reroute") return { width: 14, height: 14 };
  const rows = Math.max(
    node.data.inputs.length,
    node.data.outputs.length + (node.data.execOut ? 1 : 0),
  );
  return { width: CARD_WIDTH, height: HEADER_HEIGHT + rows * ROW_HEIGHT + 8 };
}

export function graphBounds(nodes: CanvasNode[]): Rect | null {
  if (nodes.length === 0) return null;
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const node of nodes) {
    const guess = estimatedSize(node);
    const width = node.measured?.width ?? guess.width;
    const height = node.measured?.height ?? guess.height;
    x0 = Math.min(x0, node.position.x);
    y0 = Math.min(y0, node.position.y);
    x1 = Math.max(x1, node.position.x + width);
    y1 = Math.max(y1, node.position.y + height);
  }
  return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}
