import type { EdgeProps } from "@xyflow/react";
import { memo } from "react";
import type { CanvasEdge } from "./types";
import { WaypointGrips } from "./WaypointGrips";
import { wirePath } from "./FarWires";

function ReroutableWire(props: EdgeProps<CanvasEdge>) {
  const { id, sourceX, sourceY, targetX, targetY, data, style } = props;
  const waypoints = data?.waypoints ?? [];
  const s = { x: sourceX, y: sourceY };
  const t = { x: targetX, y: targetY };
  const path = wirePath("reroutable", data, s, t);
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
