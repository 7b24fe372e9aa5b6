import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { visibleRange } from "./visibleRange";

/** A scrolling list of equal-height rows that draws only the rows in view. */
export function VirtualRows({
  count,
  rowHeight,
  label,
  renderRow,
}: {
  count: number;
  rowHeight: number;
  label: string;
  renderRow: (index: number) => ReactNode;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const [viewHeight, setViewHeight] = useState(600);
  const [scrollTop, setScrollTop] = useState(0);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => setViewHeight(el.clientHeight);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const { first, last } = visibleRange(scrollTop, viewHeight, rowHeight, count);
  const rows: ReactNode[] = [];
  for (let i = first; i < last; i++) rows.push(renderRow(i));

  return (
    <div
      ref={scroller}
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
      className="min-h-0 flex-1 overflow-y-auto"
    >
      <div
        role="list"
        aria-label={label}
        style={{ height: count * rowHeight }}
        className="relative"
      >
        <div style={{ transform: `translateY(${first * rowHeight}px)` }}>
          {rows}
        </div>
      </div>
    </div>
  );
}
