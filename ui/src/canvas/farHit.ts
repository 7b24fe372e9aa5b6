// Which card lies under a point of the far view, found from the nodes' own rectangles: the far
// view draws no element per card for the page to hit.
import { nodeSize } from "./bounds";
import type { CanvasNode, Point } from "./types";

function hitAt(
  nodes: readonly CanvasNode[],
  p: Point,
  slop: number,
): CanvasNode | undefined {
  for (let i = nodes.length - 1; i >= 0; i--) {
    const node = nodes[i];
    const { width, height } = nodeSize(node);
    const { x, y } = node.position;
    if (
      p.x >= x - slop &&
      p.x <= x + width + slop &&
      p.y >= y - slop &&
      p.y <= y + height + slop
    )
      return node;
  }
  return undefined;
}

/**
 * The topmost node (later nodes lie on top) under the point, else the topmost within `slop` of
 * it: a card a few pixels wide stays easy to grab.
 */
export const nodeAt = (nodes: readonly CanvasNode[], p: Point, slop: number) =>
  hitAt(nodes, p, 0) ?? hitAt(nodes, p, slop);

/** The nodes whose whole rectangle lies inside the given one, as a box selection takes them. */
export function nodesInside(
  nodes: readonly CanvasNode[],
  a: Point,
  b: Point,
): CanvasNode[] {
  const [x0, x1] = [Math.min(a.x, b.x), Math.max(a.x, b.x)];
  const [y0, y1] = [Math.min(a.y, b.y), Math.max(a.y, b.y)];
  return nodes.filter((node) => {
    const { width, height } = nodeSize(node);
    const { x, y } = node.position;
    return x >= x0 && y >= y0 && x + width <= x1 && y + height <= y1;
  });
}
