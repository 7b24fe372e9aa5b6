/** The rows of [first, last) to draw for a scroll position, with a few extra either side. */
export function visibleRange(
  scrollTop: number,
  viewHeight: number,
  rowHeight: number,
  count: number,
  overscan = 8,
) {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const last = Math.min(
    count,
    Math.ceil((scrollTop + viewHeight) / rowHeight) + overscan,
  );
  return { first, last: Math.max(first, last) };
}
