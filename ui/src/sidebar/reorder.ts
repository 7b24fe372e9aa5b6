// Reordering rows by mouse drag: where a drop lands and the list it gives.

export type DropPosition = "above" | "below";

/** "above" in the upper half of a row, else "below". */
export function dropPosition(
  pointerY: number,
  rowTop: number,
  rowHeight: number,
): DropPosition {
  return pointerY < rowTop + rowHeight / 2 ? "above" : "below";
}

/**
 * The list with the source taken out and put before or after the target; null when source
 * and target are the same or either is not in the list.
 */
export function reorderList<T extends { id: string }>(
  list: readonly T[],
  sourceId: string,
  targetId: string,
  position: DropPosition,
): T[] | null {
  if (sourceId === targetId) return null;
  const source = list.find((item) => item.id === sourceId);
  if (!source) return null;
  const rest = list.filter((item) => item.id !== sourceId);
  const at = rest.findIndex((item) => item.id === targetId);
  if (at < 0) return null;
  rest.splice(position === "above" ? at : at + 1, 0, source);
  return rest;
}
