// The dependency map's SVG content: arrows first, Blueprint boxes over them. Each piece is
// memoised, so a hover or a selection redraws only the pieces whose look changed.
import { memo } from "react";
import { NODE_H, NODE_W, shortName, type LayoutNode } from "./dependencyLayout";

export interface DrawnEdge {
  key: string;
  from: string;
  to: string;
  d: string;
  label: string;
}

export type NodeLook = "active" | "match" | "plain";

const FILLS: Record<NodeLook, string> = {
  active: "color-mix(in srgb, var(--color-accent) 18%, var(--color-bg2))",
  match: "color-mix(in srgb, #fbbf24 15%, var(--color-bg2))",
  plain: "var(--color-bg2)",
};

const MARKERS = [
  ["plain", "var(--color-border)", 0.65],
  ["faded", "var(--color-border)", 0.15],
  ["lit", "var(--color-accent)", 0.65],
] as const;

export function ArrowMarkers() {
  return (
    <defs>
      {MARKERS.map(([kind, color, opacity]) => (
        <marker
          key={kind}
          id={`wv-depmap-arrow-${kind}`}
          markerWidth={7}
          markerHeight={6}
          refX={6}
          refY={3}
          orient="auto"
          markerUnits="userSpaceOnUse"
        >
          <path d="M0,0 L0,6 L7,3 z" fill={color} fillOpacity={opacity} />
        </marker>
      ))}
    </defs>
  );
}

export const EdgeLine = memo(function EdgeLine({
  edge,
  lit,
  faded,
}: {
  edge: DrawnEdge;
  lit: boolean;
  faded: boolean;
}) {
  return (
    <path
      d={edge.d}
      aria-label={edge.label}
      className={lit ? "lit" : faded ? "faded" : undefined}
    />
  );
});

export const NodeBox = memo(function NodeBox({
  node,
  look,
  outline,
  active,
  faded,
}: {
  node: LayoutNode;
  look: NodeLook;
  /** "accent", "match", "hover" or "plain", in that order of precedence. */
  outline: "accent" | "match" | "hover" | "plain";
  active: boolean;
  faded: boolean;
}) {
  const stroke =
    outline === "accent"
      ? "var(--color-accent)"
      : outline === "match"
        ? "#fbbf24"
        : outline === "hover"
          ? "var(--color-fg3)"
          : "var(--color-border)";
  return (
    <g
      data-node-id={node.id}
      role="button"
      aria-label={node.name}
      transform={`translate(${node.x},${node.y})`}
      opacity={faded ? 0.15 : 1}
      style={{ cursor: "pointer" }}
    >
      <rect
        width={NODE_W}
        height={NODE_H}
        rx={5}
        fill={FILLS[look]}
        stroke={stroke}
        strokeWidth={outline === "plain" ? 0.8 : 1.5}
      />
      {node.outCount > 0 && (
        <circle
          cx={9}
          cy={17}
          r={2.5}
          fill={active ? "var(--color-accent)" : "var(--color-fg3)"}
          opacity={0.7}
        />
      )}
      <text
        x={node.outCount > 0 ? 18 : 7}
        y={18}
        dominantBaseline="middle"
        fontSize={11}
        fontFamily="system-ui, sans-serif"
        fill={active ? "var(--color-accent)" : "var(--color-fg)"}
      >
        {shortName(node.name)}
      </text>
      {node.inCount > 0 && (
        <text
          x={144}
          y={18}
          dominantBaseline="middle"
          textAnchor="end"
          fontSize={9}
          fill="var(--color-fg3)"
          opacity={0.55}
        >
          ←{node.inCount}
        </text>
      )}
    </g>
  );
});
