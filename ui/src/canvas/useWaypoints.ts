import { useCallback, useMemo, useRef } from "react";
import { useAppStore } from "../store";
import { wireStyleOf } from "./edges";
import {
  forgetWaypoints,
  readWaypoints,
  writeWireWaypoints,
} from "./layoutStorage";
import type { CanvasEdge, Point, WaypointMap, WireStyle } from "./types";

type SetEdges = (update: (edges: CanvasEdge[]) => CanvasEdge[]) => void;

const withWaypoints = (edge: CanvasEdge, waypoints: Point[]): CanvasEdge => ({
  ...edge,
  data: edge.data && { ...edge.data, waypoints },
});

/** The two waypoint maps of the function shown, kept in step with storage and the wires. */
export function useWaypoints(functionId: string, setEdges: SetEdges) {
  const maps = useRef<Record<WireStyle, WaypointMap>>({ bezier: {}, step: {} });
  const shown = useRef(functionId);
  shown.current = functionId;

  const currentStyle = () =>
    wireStyleOf(useAppStore.getState().canvasEdgeStyle);

  const reload = useCallback(() => {
    maps.current = {
      bezier: readWaypoints(shown.current, "bezier"),
      step: readWaypoints(shown.current, "step"),
    };
  }, []);

  const update = useCallback(
    (edgeId: string, waypoints: Point[]) => {
      const style = currentStyle();
      maps.current[style] = writeWireWaypoints(
        shown.current,
        style,
        edgeId,
        waypoints,
      );
      setEdges((edges) =>
        edges.map((e) => (e.id === edgeId ? withWaypoints(e, waypoints) : e)),
      );
    },
    [setEdges],
  );

  const clear = useCallback(() => {
    maps.current = { bezier: {}, step: {} };
    forgetWaypoints(shown.current);
    setEdges((edges) => edges.map((e) => withWaypoints(e, [])));
  }, [setEdges]);

  const ofStyle = useCallback(
    (style: string) => maps.current[wireStyleOf(style)],
    [],
  );

  return useMemo(
    () => ({ reload, update, clear, ofStyle }),
    [reload, update, clear, ofStyle],
  );
}
