import { HEADER_HEIGHT } from "./cardLayout";
import { nodeGlowColor } from "./colors";
import { nodeSize } from "./bounds";
import { FarLayer, cellOf, useFarPaths, type FarPath } from "./FarLayer";
import type { CanvasNode } from "./types";

const BODY = "#151b28";
const BORDER = "#2e3a50";
const ACCENT = "var(--color-accent)";

const rect = (x: number, y: number, w: number, h: number) =>
  `M${x},${y}h${w}v${h}h${-w}z`;

const dot = (x: number, y: number, r: number) =>
  `M${x - r},${y}a${r},${r} 0 1,0 ${2 * r},0a${r},${r} 0 1,0 ${-2 * r},0`;

// One path per look and cell of the grid: the bodies, then each header colour, then the selected
// outlines, each for one opacity (focus mode dims the cards it leaves out).
function shapes(nodes: readonly CanvasNode[]): FarPath[] {
  const paths = new Map<string, string[]>();
  const add = (key: string, d: string) => {
    const list = paths.get(key);
    if (list) list.push(d);
    else paths.set(key, [d]);
  };
  for (const node of nodes) {
    const { x, y } = node.position;
    const { width, height } = nodeSize(node);
    const opacityAndCell = `${node.style?.opacity ?? 1}|${cellOf(x, y)}`;
    if (node.type === "reroute") {
      const r = width / 2;
      add(`${BODY}|${node.data.color}|${opacityAndCell}`, dot(x + r, y + r, r));
    } else {
      add(`${BODY}|${BORDER}|${opacityAndCell}`, rect(x, y, width, height));
      add(
        `${nodeGlowColor(node.data)}|none|${opacityAndCell}`,
        rect(x, y, width, Math.min(HEADER_HEIGHT, height)),
      );
    }
    if (node.selected)
      add(`none|${ACCENT}|${opacityAndCell}`, rect(x, y, width, height));
  }
  return [...paths].map(([key, ds]) => {
    const [fill, stroke, opacity] = key.split("|");
    const d = ds.join("");
    // Borders stay one pixel wide however far the view is.
    const look = {
      d,
      fill,
      stroke,
      opacity,
      vectorEffect: "non-scaling-stroke",
    };
    return { key, look };
  });
}

export const isDragged = (node: CanvasNode, ids: ReadonlySet<string>) =>
  ids.has(node.id);

/**
 * Every card at far zoom, as a few paths: thousands of cards are a handful of elements to
 * paint, and nothing per card for the page to lay out or hit. While nodes are dragged only
 * they are drawn again. The canvas finds the card under the pointer itself.
 */
export function FarCards({ nodes }: { nodes: CanvasNode[] }) {
  const { still, moving } = useFarPaths(nodes, nodes, isDragged, shapes);
  return (
    <FarLayer still={still} moving={moving} data-far-cards={nodes.length} />
  );
}
