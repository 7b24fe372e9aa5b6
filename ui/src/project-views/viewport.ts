// The dependency map's pan and zoom, and its viewport kept per project in browser storage.
import { readStored, writeStored } from "../store";

export interface Viewport {
  tx: number;
  ty: number;
  scale: number;
}

export const DEFAULT_VIEWPORT: Viewport = { tx: 20, ty: 20, scale: 1 };
export const MIN_SCALE = 0.25;
export const MAX_SCALE = 3;
const ZOOM_STEP = 1.12;
/** How far a right-button press may move and still open the page's context menu. */
const CLICK_SLOP = 5;

export const viewportKey = (projectId: string) => `wv_depmap_vp_${projectId}`;

const clampScale = (s: number) => Math.min(MAX_SCALE, Math.max(MIN_SCALE, s));

/**
 * The stored viewport: a missing value takes its default. A stored value that is not a finite
 * number (a text, null, an overflowing 1e999) would leave the map blank or unmovable, so the
 * whole view falls back to the default then; a scale outside the zoom range is brought into it.
 */
export function parseViewport(text: string | null): Viewport {
  if (text === null) return DEFAULT_VIEWPORT;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return DEFAULT_VIEWPORT;
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed))
    return DEFAULT_VIEWPORT;
  const stored = parsed as Record<string, unknown>;
  const view = { ...DEFAULT_VIEWPORT };
  for (const key of ["tx", "ty", "scale"] as const) {
    const value = stored[key];
    if (value === undefined) continue;
    if (typeof value !== "number" || !Number.isFinite(value))
      return DEFAULT_VIEWPORT;
    view[key] = value;
  }
  return { ...view, scale: clampScale(view.scale) };
}

/** Without a project the map still pans and zooms, but keeps nothing. */
export const readViewport = (projectId: string | null) =>
  projectId === null
    ? DEFAULT_VIEWPORT
    : parseViewport(readStored(viewportKey(projectId)));

export function storeViewport(projectId: string | null, vp: Viewport): void {
  if (projectId !== null)
    writeStored(viewportKey(projectId), JSON.stringify(vp));
}

/** One wheel step: zooms by the fixed factor about the point (px, py) of the canvas. */
export function zoomAt(
  vp: Viewport,
  px: number,
  py: number,
  deltaY: number,
): Viewport {
  const scale = clampScale(
    deltaY < 0 ? vp.scale * ZOOM_STEP : vp.scale / ZOOM_STEP,
  );
  const k = scale / vp.scale;
  return { tx: px - (px - vp.tx) * k, ty: py - (py - vp.ty) * k, scale };
}

/** The viewport during a pan: its value at the press moved by the pointer since the press. */
export function panBy(start: Viewport, dx: number, dy: number): Viewport {
  return { ...start, tx: start.tx + dx, ty: start.ty + dy };
}

/** Whether a right-button drag has gone far enough to swallow the context menu. */
export const movedPastClick = (dx: number, dy: number) =>
  Math.hypot(dx, dy) > CLICK_SLOP;

export const SIDE_MIN = 200;
export const SIDE_MAX = 560;
export const SIDE_DEFAULT = 320;

/** The side panel's width while its left edge is dragged: leftward movement widens it. */
export const sideWidth = (start: number, dx: number) =>
  Math.min(SIDE_MAX, Math.max(SIDE_MIN, start - dx));
