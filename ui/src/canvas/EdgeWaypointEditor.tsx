import { useReactFlow } from "@xyflow/react";
import { useEffect, type RefObject } from "react";
import type { CanvasEdge, Point } from "./types";
import {
  insertWaypoint,
  stepDragStart,
  stepDragWaypoints,
  stepHandleAt,
  type StepWire,
} from "./wirePaths";

const UNMEASURED_WIDTH = 200;

/** The canvas wire under an event's target, when it is one of ours. */
function wireAt(
  target: EventTarget | null,
  edges: CanvasEdge[],
): CanvasEdge | null {
  if (!(target instanceof Element)) return null;
  const id = target
    .closest(".react-flow__edge[data-id]")
    ?.getAttribute("data-id");
  const edge = id ? edges.find((e) => e.id === id) : undefined;
  return edge && (edge.type === "reroutable" || edge.type === "orthogonal")
    ? edge
    : null;
}

/** Reshapes "step" wires by dragging and right-clicking them, and bends bezier wires on double-click. */
export function EdgeWaypointEditor({
  hoveredEdge,
  edges,
  updateWaypoints,
}: {
  hoveredEdge: RefObject<string | null>;
  edges: RefObject<CanvasEdge[]>;
  updateWaypoints: (edgeId: string, waypoints: Point[]) => void;
}) {
  const flow = useReactFlow();

  useEffect(() => {
    let cursorSet = false;
    const setCursor = (cursor: string) => {
      document.body.style.cursor = cursor;
      cursorSet = cursor !== "";
    };
    const ends = (edge: CanvasEdge): StepWire | null => {
      const s = flow.getNode(edge.source);
      const t = flow.getNode(edge.target);
      if (!s || !t) return null;
      return {
        sourceX: s.position.x,
        sourceY: s.position.y,
        sourceRight: s.position.x + (s.measured?.width ?? UNMEASURED_WIDTH),
        targetLeft: t.position.x,
        waypoints: edge.data?.waypoints ?? [],
      };
    };
    const pointer = (e: MouseEvent) =>
      flow.screenToFlowPosition({ x: e.clientX, y: e.clientY });

    const onMove = (e: PointerEvent) => {
      const edge = wireAt(e.target, edges.current);
      hoveredEdge.current = edge?.id ?? null;
      const wire = edge?.type === "orthogonal" ? ends(edge) : null;
      if (!wire) {
        if (cursorSet) setCursor("");
        return;
      }
      const handle = stepHandleAt(wire, pointer(e).x, flow.getZoom());
      setCursor(
        handle === "bendX" || handle === "exitX" || handle === "entryX"
          ? "ew-resize"
          : "ns-resize",
      );
    };

    const onDown = (e: PointerEvent) => {
      if (e.button !== 0) return;
      const edge = wireAt(e.target, edges.current);
      const wire = edge?.type === "orthogonal" ? ends(edge) : null;
      if (!edge || !wire) return;
      // The press belongs to the wire: the canvas must neither pan nor start a selection.
      e.stopPropagation();
      e.preventDefault();
      const handle = stepHandleAt(wire, pointer(e).x, flow.getZoom());
      const start = stepDragStart(wire);
      const drag = (ev: PointerEvent) => {
        const current = edges.current.find((x) => x.id === edge.id);
        const now = current && ends(current);
        if (now)
          updateWaypoints(
            edge.id,
            stepDragWaypoints(handle, start, now, pointer(ev)),
          );
      };
      const up = () => {
        window.removeEventListener("pointermove", drag);
        window.removeEventListener("pointerup", up);
      };
      window.addEventListener("pointermove", drag);
      window.addEventListener("pointerup", up);
    };

    const onContextMenu = (e: MouseEvent) => {
      const edge = wireAt(e.target, edges.current);
      if (edge?.type !== "orthogonal") return;
      e.preventDefault();
      e.stopPropagation();
      updateWaypoints(edge.id, []);
    };

    const onDoubleClick = (e: MouseEvent) => {
      const edge = wireAt(e.target, edges.current);
      if (edge?.type !== "reroutable") return;
      e.preventDefault();
      e.stopPropagation();
      const p = pointer(e);
      const s = flow.getNode(edge.source);
      const t = flow.getNode(edge.target);
      const start = s
        ? { x: s.position.x + (s.measured?.width ?? UNMEASURED_WIDTH), y: p.y }
        : { x: p.x - 1, y: p.y };
      const end = t ? { x: t.position.x, y: p.y } : { x: p.x + 1, y: p.y };
      updateWaypoints(
        edge.id,
        insertWaypoint(edge.data?.waypoints ?? [], p, start, end),
      );
    };

    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerdown", onDown, true);
    window.addEventListener("contextmenu", onContextMenu, true);
    window.addEventListener("dblclick", onDoubleClick, true);
    return () => {
      if (cursorSet) setCursor("");
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerdown", onDown, true);
      window.removeEventListener("contextmenu", onContextMenu, true);
      window.removeEventListener("dblclick", onDoubleClick, true);
    };
  }, [flow, edges, hoveredEdge, updateWaypoints]);

  return null;
}
