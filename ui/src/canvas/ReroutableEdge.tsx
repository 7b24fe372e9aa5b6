import { getBezierPath, type EdgeProps } from "@xyflow/react";
import { memo } from "react";
import type { CanvasEdge } from "./types";
import { WaypointGrips } from "./WaypointGrips";
import { bezierChainPath, spreadBezierPath } from "./wirePaths";

function ReroutableWire(props: EdgeProps<CanvasEdge>) {
  const { id, sourceX, sourceY, targetX, targetY, data, style } = props;
  const waypoints = data?.waypoints ?? [];
  const offset = data?.spreadOffset ?? 0;
  const s = { x: sourceX, y: sourceY };
  const t = { x: targetX, y: targetY };
  const path =
    waypoints.length > 0
      ? bezierChainPath([s, ...waypoints, t])
      : offset === 0
        ? getBezierPath({
            sourceX,
            sourceY,
            sourcePosition: props.sourcePosition,
            targetX,
            targetY,
            targetPosition: props.targetPosition,
          })[0]
        : spreadBezierPath(s, t, offset);
  const color = data?.color ?? "#888";
  return (
    <g style={{ color }}>
      <path d={path} fill="none" stroke="transparent" strokeWidth={14} />
      <path
        d={path}
        fill="none"
        className={`react-flow__edge-path wv-wire ${data?.isExec ? "animated" : ""}`}
        style={{
          stroke: color,
          strokeWidth: data?.isExec ? 2.5 : 1.5,
          opacity: style?.opacity,
          transition: "opacity 0.15s",
        }}
      />
      <WaypointGrips
        edgeId={id}
        waypoints={waypoints}
        onChange={data?.onWaypointChange}
      />
    </g>
  );
}

export const ReroutableEdge = memo(ReroutableWire);
