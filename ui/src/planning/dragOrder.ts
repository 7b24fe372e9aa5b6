// Where a dragged tile lands: the card after which it goes, or the front of the list.

export const DROP_AT_START = "__start";
/** Tiles whose tops differ by no more than this share a row. */
const ROW_TOLERANCE = 20;

export interface TileRect {
  id: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export function readingOrder(rects: TileRect[]): TileRect[] {
  return [...rects].sort((a, b) =>
    Math.abs(a.top - b.top) <= ROW_TOLERANCE ? a.left - b.left : a.top - b.top,
  );
}

function groupRows(sorted: TileRect[]): TileRect[][] {
  const rows: TileRect[][] = [];
  for (const r of sorted) {
    const row = rows[rows.length - 1];
    if (!row || Math.abs(r.top - row[0].top) > ROW_TOLERANCE) rows.push([r]);
    else row.push(r);
  }
  return rows;
}

/** The drop target for a pointer at (x, y) over the other tiles, in reading order. */
export function dropTarget(sorted: TileRect[], x: number, y: number): string {
  if (sorted.length === 0) return DROP_AT_START;
  const rows = groupRows(sorted);
  let index = rows.findIndex((row) => row[0].bottom >= y);
  if (index === -1) index = rows.length - 1;
  else if (index > 0 && y < rows[index][0].top) {
    const middle = (rows[index - 1][0].bottom + rows[index][0].top) / 2;
    if (y < middle) index -= 1;
  }
  const row = rows[index];
  const first = row[0];
  if (x < (first.left + first.right) / 2) {
    const before = sorted.indexOf(first) - 1;
    return before >= 0 ? sorted[before].id : DROP_AT_START;
  }
  for (let i = 0; i < row.length - 1; i++) {
    if ((row[i].right + row[i + 1].left) / 2 > x) return row[i].id;
  }
  return row[row.length - 1].id;
}

/**
 * The whole list with the dragged id moved behind the target (or to the front); null when the
 * target is gone from the list, so nothing changes.
 */
export function moveAfter(
  ids: string[],
  dragged: string,
  target: string,
): string[] | null {
  const rest = ids.filter((id) => id !== dragged);
  if (target === DROP_AT_START) return [dragged, ...rest];
  const at = rest.indexOf(target);
  if (at === -1) return null;
  return [...rest.slice(0, at + 1), dragged, ...rest.slice(at + 1)];
}

/** Where the placeholder goes among the shown ids: after the target, first, or last. */
export function placeholderIndex(shownIds: string[], target: string): number {
  if (target === DROP_AT_START) return 0;
  const at = shownIds.indexOf(target);
  return at === -1 ? shownIds.length : at + 1;
}
