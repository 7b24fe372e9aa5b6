import { useReactFlow } from "@xyflow/react";
import type { PointerEvent as ReactPointerEvent } from "react";
import type { Point } from "./types";

const EDGE_ZONE = 60;
const MAX_SCROLL = 12;

// How far to scroll the view this frame for a pointer near one side of the canvas.
function scrollStep(pos: number, low: number, high: number): number {
  if (pos - low < EDGE_ZONE)
    return MAX_SCROLL * (1 - Math.max(0, pos - low) / EDGE_ZONE);
  if (high - pos < EDGE_ZONE)
    return -MAX_SCROLL * (1 - Math.max(0, high - pos) / EDGE_ZONE);
  return 0;
}

/** The dots of a bezier wire's waypoints: drag to move (the view follows at the canvas's edges), right-click to remove. */
export function WaypointGrips({
  edgeId,
  waypoints,
  onChange,
}: {
  edgeId: string;
  waypoints: Point[];
  onChange?: (edgeId: string, waypoints: Point[]) => void;
}) {
  const flow = useReactFlow();

  const startDrag = (index: number, e: ReactPointerEvent<SVGCircleElement>) => {
    if (e.button !== 0 || !onChange) return;
    e.stopPropagation();
    e.preventDefault();
    const pane = (e.target as Element)
      .closest(".react-flow")
      ?.getBoundingClientRect();
    let pointer = { x: e.clientX, y: e.clientY };
    let list = waypoints;
    let frame = 0;
    const place = () => {
      list = list.map((p, i) =>
        i === index ? flow.screenToFlowPosition(pointer) : p,
      );
      onChange(edgeId, list);
    };
    const tick = () => {
      if (pane) {
        const dx = scrollStep(pointer.x, pane.left, pane.right);
        const dy = scrollStep(pointer.y, pane.top, pane.bottom);
        if (dx !== 0 || dy !== 0) {
          const vp = flow.getViewport();
          flow.setViewport({ x: vp.x + dx, y: vp.y + dy, zoom: vp.zoom });
          place();
        }
      }
      frame = requestAnimationFrame(tick);
    };
    const move = (ev: PointerEvent) => {
      pointer = { x: ev.clientX, y: ev.clientY };
      place();
    };
    const up = () => {
      cancelAnimationFrame(frame);
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    frame = requestAnimationFrame(tick);
  };

  return (
    <>
      {waypoints.map((p, i) => (
        <g key={i} className="nodrag nopan">
          <circle
            cx={p.x}
            cy={p.y}
            r={3}
            fill="var(--color-bg)"
            stroke="currentColor"
            strokeWidth={2}
            pointerEvents="none"
          />
          <circle
            cx={p.x}
            cy={p.y}
            r={5}
            fill="transparent"
            className="cursor-move"
            style={{ pointerEvents: "all" }}
            onPointerDown={(e) => startDrag(i, e)}
            onContextMenu={(e) => {
              e.preventDefault();
              e.stopPropagation();
              onChange?.(
                edgeId,
                waypoints.filter((_, j) => j !== i),
              );
            }}
          />
        </g>
      ))}
    </>
  );
}
