// Where a whole graph goes when the view fits it: as large as the pane allows, clear of the
// overlays in the pane's lower corners (the minimap on the right, the zoom buttons on the left).
import type { Rect, Viewport } from "@xyflow/react";

/** The library's own zoom floor, kept wherever a graph fits above it. */
export const MIN_ZOOM = 0.05;

export interface Size {
  width: number;
  height: number;
}

/** Room an overlay takes from the pane's edges it sits on, in screen pixels. */
export interface Overlays {
  minimap: Size;
  controls: Size;
}

export interface Sides {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

export interface FitPlan {
  viewport: Viewport;
  /** The lowest zoom the view allows: the library's floor, or lower when the graph needs it. */
  floor: number;
}

// A pane smaller than its overlays fits nothing; the view still needs a zoom above 0.
const SMALLEST_ZOOM = 1e-4;

const zoomWithin = (bounds: Rect, pane: Size, p: Sides) =>
  Math.min(
    (pane.width - p.left - p.right) / Math.max(bounds.width, 1),
    (pane.height - p.top - p.bottom) / Math.max(bounds.height, 1),
  );

/**
 * The view of the whole graph, centred in what the pane leaves free, kept off both overlays
 * and as large as it can be (up to `maxZoom`): the free room is above a strip along the bottom
 * under both overlays, or between a column on the right for the minimap and a column on the
 * left or a strip along the bottom for the zoom buttons. `margin` pads every side besides.
 */
export function fitPlan(
  bounds: Rect,
  pane: Size,
  overlays: Overlays,
  margin: Size,
  maxZoom: number,
): FitPlan {
  const base: Sides = {
    top: margin.height,
    right: margin.width,
    bottom: margin.height,
    left: margin.width,
  };
  const { minimap, controls } = overlays;
  const right = Math.max(base.right, minimap.width);
  const candidates: Sides[] = [
    {
      ...base,
      bottom: Math.max(base.bottom, minimap.height, controls.height),
    },
    { ...base, right, left: Math.max(base.left, controls.width) },
    { ...base, right, bottom: Math.max(base.bottom, controls.height) },
  ];
  let free = candidates[0];
  let fits = zoomWithin(bounds, pane, free);
  for (const c of candidates.slice(1)) {
    const z = zoomWithin(bounds, pane, c);
    if (z > fits) [free, fits] = [c, z];
  }
  const floor = Math.min(MIN_ZOOM, Math.max(fits, SMALLEST_ZOOM));
  const zoom = Math.min(maxZoom, Math.max(fits, floor));
  const width = pane.width - free.left - free.right;
  const height = pane.height - free.top - free.bottom;
  return {
    viewport: {
      x: free.left + (width - bounds.width * zoom) / 2 - bounds.x * zoom,
      y: free.top + (height - bounds.height * zoom) / 2 - bounds.y * zoom,
      zoom,
    },
    floor,
  };
}

/** The margin of the library's fractional padding, in whole pixels. */
export const paddingMargin = (pane: Size, fraction: number): Size => ({
  width: Math.floor((pane.width - pane.width / (1 + fraction)) / 2),
  height: Math.floor((pane.height - pane.height / (1 + fraction)) / 2),
});

// Cards keep this far from an overlay.
const CLEARANCE = 8;

/** The room the minimap and the zoom buttons take from the pane, as drawn now. */
export function measureOverlays(pane: Element): Overlays {
  const box = pane.getBoundingClientRect();
  const room = (selector: string, fromRight: boolean): Size => {
    const el = pane.querySelector(selector);
    if (!el) return { width: 0, height: 0 };
    const r = el.getBoundingClientRect();
    return {
      width: Math.ceil(
        (fromRight ? box.right - r.left : r.right - box.left) + CLEARANCE,
      ),
      height: Math.ceil(box.bottom - r.top + CLEARANCE),
    };
  };
  return {
    minimap: room(".react-flow__minimap", true),
    controls: room(".react-flow__controls", false),
  };
}
