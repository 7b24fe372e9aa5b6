import {
  useEffect,
  useRef,
  useState,
  type MouseEvent,
  type PointerEvent,
} from "react";
import { useBoxSize } from "../shared/useBoxSize";
import type { Card } from "../types/planning";
import { CardTile, TILE_HEIGHT } from "./CardTile";
import {
  dropTarget,
  placeholderIndex,
  readingOrder,
  type TileRect,
} from "./dragOrder";
import {
  GAP,
  GRID_PADDING,
  gridLayout,
  gridWidth,
  rowWindow,
  tileBox,
} from "./gridLayout";

interface Drag {
  card: Card;
  offsetX: number;
  offsetY: number;
  width: number;
  startX: number;
  startY: number;
  x: number;
  y: number;
  rects: TileRect[];
  target: string | null;
}

type Item = { card: Card } | { placeholder: true };

/** Swallows the one click that follows a drag, wherever the pointer was released. */
function swallowNextClick() {
  const stop = (e: Event) => {
    e.stopPropagation();
    e.preventDefault();
  };
  window.addEventListener("click", stop, true);
  setTimeout(() => window.removeEventListener("click", stop, true), 0);
}

/**
 * The board's tiles in rows drawn only while in view, and the drag that reorders them. Tile
 * places come from the grid's own layout, so thousands of cards cost only the rows shown.
 */
export function CardGrid({
  cards,
  onOpen,
  onMenu,
  onDelete,
  onCycleStatus,
  onDrop,
}: {
  cards: Card[];
  onOpen: (card: Card) => void;
  onMenu: (card: Card, e: MouseEvent) => void;
  onDelete: (card: Card) => void;
  onCycleStatus: (card: Card) => void;
  onDrop: (draggedId: string, target: string) => void;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const size = useBoxSize(scroller);
  const [scrollTop, setScrollTop] = useState(0);
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  dragRef.current = drag;

  const layout = gridLayout(size.width, TILE_HEIGHT);

  const startDrag = (
    card: Card,
    index: number,
    e: PointerEvent<HTMLElement>,
  ) => {
    if (e.button !== 0 || !scroller.current) return;
    e.preventDefault();
    e.stopPropagation();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const origin = scroller.current.getBoundingClientRect();
    // The grid may be scrolled either way: a narrow board scrolls it sideways.
    const { scrollLeft: dx, scrollTop: dy } = scroller.current;
    const shift = (box: ReturnType<typeof tileBox>) => ({
      left: origin.left + box.left - dx,
      right: origin.left + box.right - dx,
      top: origin.top + box.top - dy,
      bottom: origin.top + box.bottom - dy,
    });
    const own = shift(tileBox(index, layout, TILE_HEIGHT));
    const rects = readingOrder(
      cards.flatMap((c, i) =>
        c.id === card.id
          ? []
          : [{ id: c.id, ...shift(tileBox(i, layout, TILE_HEIGHT)) }],
      ),
    );
    setDrag({
      card,
      offsetX: e.clientX - own.left,
      offsetY: e.clientY - own.top,
      width: layout.columnWidth,
      startX: e.clientX,
      startY: e.clientY,
      x: e.clientX,
      y: e.clientY,
      rects,
      target: null,
    });
  };

  const dragging = drag !== null;
  useEffect(() => {
    if (!dragging) return;
    const move = (e: globalThis.PointerEvent) => {
      const d = dragRef.current;
      if (
        !d ||
        (e.clientX === d.startX && e.clientY === d.startY && d.target === null)
      )
        return;
      setDrag({
        ...d,
        x: e.clientX,
        y: e.clientY,
        target: dropTarget(d.rects, e.clientX, e.clientY),
      });
    };
    const end = () => {
      const d = dragRef.current;
      setDrag(null);
      if (!d || d.target === null) return;
      swallowNextClick();
      onDrop(d.card.id, d.target);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
    };
  }, [dragging, onDrop]);

  const items: Item[] = cards.map((card) => ({ card }));
  if (drag?.target != null) {
    const shown = cards.filter((c) => c.id !== drag.card.id);
    items.splice(0, items.length, ...shown.map((card) => ({ card })));
    items.splice(
      placeholderIndex(
        shown.map((c) => c.id),
        drag.target,
      ),
      0,
      { placeholder: true },
    );
  }

  const win = rowWindow(scrollTop, size.height, layout, items.length);
  const from = win.first * layout.columns;
  const slice = items.slice(from, win.last * layout.columns);
  const totalHeight = win.rows > 0 ? win.rows * layout.rowHeight - GAP : 0;

  return (
    <div
      ref={scroller}
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
      className="relative min-h-0 flex-1 overflow-auto"
    >
      <div
        style={{
          height: totalHeight + 2 * GRID_PADDING,
          minWidth: gridWidth(layout),
        }}
        className="relative"
      >
        <div
          role="list"
          aria-label="Cards"
          style={{
            position: "absolute",
            left: GRID_PADDING,
            right: GRID_PADDING,
            top: GRID_PADDING + win.first * layout.rowHeight,
            display: "grid",
            gridTemplateColumns: `repeat(${layout.columns}, minmax(0, 1fr))`,
            gap: GAP,
          }}
        >
          {slice.map((item, i) =>
            "placeholder" in item ? (
              <div
                key="__placeholder"
                aria-hidden="true"
                style={{ height: TILE_HEIGHT }}
                className="rounded-md border-2 border-dashed border-accent"
              />
            ) : (
              <div role="listitem" key={item.card.id}>
                <CardTile
                  card={item.card}
                  onOpen={() => onOpen(item.card)}
                  onMenu={(e) => onMenu(item.card, e)}
                  onDelete={() => onDelete(item.card)}
                  onCycleStatus={() => onCycleStatus(item.card)}
                  onGripDown={(e) => startDrag(item.card, from + i, e)}
                />
              </div>
            ),
          )}
        </div>
      </div>
      {drag && (
        <div
          aria-hidden="true"
          style={{
            position: "fixed",
            left: drag.x - drag.offsetX,
            top: drag.y - drag.offsetY,
            width: drag.width,
            pointerEvents: "none",
            opacity: 0.85,
            transform: "rotate(2deg) scale(1.02)",
            boxShadow: "0 12px 32px rgba(0,0,0,0.5)",
            zIndex: 1200,
          }}
        >
          <CardTile
            card={drag.card}
            onOpen={() => {}}
            onMenu={() => {}}
            onDelete={() => {}}
            onCycleStatus={() => {}}
          />
        </div>
      )}
    </div>
  );
}
