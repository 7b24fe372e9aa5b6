import type { EdgeProps } from "@xyflow/react";
import { memo } from "react";
import type { CanvasEdge } from "./types";
import { orthogonalPath } from "./wirePaths";

function OrthogonalWire({
  sourceX,
  sourceY,
  targetX,
  targetY,
  data,
  style,
}: EdgeProps<CanvasEdge>) {
  const path = orthogonalPath(
    { x: sourceX, y: sourceY },
    { x: targetX, y: targetY },
    data?.waypoints ?? [],
  );
  const color = data?.color ?? "#888";
  return (
    <g>
      <path d={path} fill="none" stroke="transparent" strokeWidth={16} />
      <path
        d={path}
        fill="none"
        className="react-flow__edge-path wv-wire"
        style={{
          stroke: color,
          strokeWidth: data?.isExec ? 2.5 : 1.5,
          opacity: style?.opacity,
          transition: "opacity 0.15s",
        }}
      />
    </g>
  );
}

export const OrthogonalEdge = memo(OrthogonalWire);
