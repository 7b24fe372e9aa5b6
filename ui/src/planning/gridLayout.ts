// The board's grid: columns of at least 280 px filling the width, 12 px apart, rows of equal
// height; narrower than one column, the grid scrolls sideways. Computing the layout lets the
// board draw only the rows in view and know every tile's place without measuring it.

import { visibleRange } from "../shared/visibleRange";

export const MIN_COLUMN = 280;
export const GAP = 12;
export const GRID_PADDING = 16;

export interface GridLayout {
  columns: number;
  columnWidth: number;
  rowHeight: number;
}

export function gridLayout(width: number, tileHeight: number): GridLayout {
  const inner = Math.max(0, width - 2 * GRID_PADDING);
  const columns = Math.max(1, Math.floor((inner + GAP) / (MIN_COLUMN + GAP)));
  const columnWidth = Math.max(
    MIN_COLUMN,
    (inner - (columns - 1) * GAP) / columns,
  );
  return { columns, columnWidth, rowHeight: tileHeight + GAP };
}

/** The width of the grid's content, padding included. */
export const gridWidth = (layout: GridLayout) =>
  2 * GRID_PADDING +
  layout.columns * layout.columnWidth +
  (layout.columns - 1) * GAP;

/** A tile's box relative to the grid's scrolled content. */
export function tileBox(index: number, layout: GridLayout, tileHeight: number) {
  const row = Math.floor(index / layout.columns);
  const column = index % layout.columns;
  const left = GRID_PADDING + column * (layout.columnWidth + GAP);
  const top = GRID_PADDING + row * layout.rowHeight;
  return {
    left,
    top,
    right: left + layout.columnWidth,
    bottom: top + tileHeight,
  };
}

/** The rows to draw for a scroll position, with a few extra rows either side. */
export function rowWindow(
  scrollTop: number,
  viewHeight: number,
  layout: GridLayout,
  itemCount: number,
) {
  const rows = Math.ceil(itemCount / layout.columns);
  const range = visibleRange(
    scrollTop - GRID_PADDING,
    viewHeight,
    layout.rowHeight,
    rows,
    2,
  );
  return { rows, ...range };
}
