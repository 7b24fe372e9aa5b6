import {
  useEffect,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from "react";
import { useBoxSize } from "./useBoxSize";
import { visibleRange } from "./visibleRange";

/**
 * A scrolling list of rows of one fixed height that renders only the rows in sight, so a
 * project of thousands of rows costs as much as one screen of them.
 */
export function VirtualRows({
  count,
  rowHeight,
  renderRow,
  scrollToIndex,
  label,
  role,
  fitContent = false,
  rowsWidth,
  scrollerRef,
  className = "",
}: {
  count: number;
  rowHeight: number;
  renderRow: (index: number) => ReactNode;
  /** Scrolls just enough to show this row whenever it changes. */
  scrollToIndex?: number;
  label?: string;
  role?: string;
  /** As tall as its rows, down to what its parent allows, instead of filling the parent. */
  fitContent?: boolean;
  /** A least width of the rows (a CSS length), so a wide row out of sight still scrolls sideways. */
  rowsWidth?: string;
  /** The scrolling element, for a view that scrolls it to a place of its own choosing. */
  scrollerRef?: RefObject<HTMLDivElement | null>;
  className?: string;
}) {
  const ownBox = useRef<HTMLDivElement>(null);
  const box = scrollerRef ?? ownBox;
  const [scrollTop, setScrollTop] = useState(0);
  const viewHeight = useBoxSize(box).height;

  useEffect(() => {
    const el = box.current;
    if (!el || scrollToIndex === undefined || scrollToIndex < 0) return;
    const top = scrollToIndex * rowHeight;
    if (top < el.scrollTop) el.scrollTop = top;
    else if (top + rowHeight > el.scrollTop + el.clientHeight)
      el.scrollTop = top + rowHeight - el.clientHeight;
  }, [scrollToIndex, rowHeight]);

  const { first, last } = visibleRange(scrollTop, viewHeight, rowHeight, count);
  const rows: ReactNode[] = [];
  for (let i = first; i < last; i++) rows.push(renderRow(i));

  return (
    <div
      ref={box}
      role={role}
      aria-label={label}
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
      style={fitContent ? { height: count * rowHeight } : undefined}
      className={`min-h-0 overflow-y-auto ${fitContent ? "shrink" : "flex-1"} ${className}`}
    >
      <div
        style={{
          height: count * rowHeight,
          position: "relative",
          minWidth: rowsWidth,
        }}
      >
        <div
          style={{
            position: "absolute",
            top: first * rowHeight,
            left: 0,
            right: 0,
          }}
        >
          {rows}
        </div>
      </div>
    </div>
  );
}
