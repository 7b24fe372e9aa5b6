// Pressing, dragging, clicking, hovering, box selection and the context menu at far zoom, where
// the far view draws the cards without elements of their own and the library holds them hidden:
// the cards under the pointer are found from the nodes' rectangles, and a drag reports position
// changes as the library's own drag does.
import { useStoreApi, type NodeChange } from "@xyflow/react";
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from "react";
import { useAppStore } from "../store";
import { nodeAt, nodesInside } from "./farHit";
import type { TooltipSource } from "./tooltips";
import type { CanvasEdge, CanvasNode } from "./types";

/** Screen pixels around a card that still grab it. */
const SLOP_PX = 3;
/** Screen pixels a press may move and still be a click. */
const CLICK_PX = 2;

export interface FarPointerOptions {
  far: boolean;
  /** The canvas's own nodes. */
  nodes: RefObject<CanvasNode[]>;
  onNodesChange: (changes: NodeChange<CanvasNode>[]) => void;
  onClick: (node: CanvasNode, multi: boolean) => void;
  onMenu: (node: CanvasNode, x: number, y: number) => void;
  tooltipOf: TooltipSource;
}

interface Pointed {
  clientX: number;
  clientY: number;
  target: EventTarget | null;
}

export function useFarPointer({
  far,
  nodes: nodesRef,
  onNodesChange,
  onClick,
  onMenu,
  tooltipOf,
}: FarPointerOptions) {
  const store = useStoreApi<CanvasNode, CanvasEdge>();
  const over = useRef<string | null>(null);
  // Whether the pointer is over a card, for the canvas to show a grab cursor.
  const [overCard, setOverCard] = useState(false);
  // Whether cards are being dragged, for the canvas to hand the library their places once the
  // drag ends rather than on every move.
  const [draggingCards, setDraggingCards] = useState(false);

  const toGraph = useCallback(
    (clientX: number, clientY: number) => {
      const { transform, domNode } = store.getState();
      const box = domNode?.getBoundingClientRect();
      if (!box) return null;
      const [tx, ty, zoom] = transform;
      return {
        x: (clientX - box.left - tx) / zoom,
        y: (clientY - box.top - ty) / zoom,
      };
    },
    [store],
  );
  // The point of the graph under a pointer on the pane; null elsewhere (panels, menus).
  const graphPoint = (e: Pointed) =>
    e.target instanceof Element && e.target.closest(".react-flow__pane")
      ? toGraph(e.clientX, e.clientY)
      : null;
  const nodeUnder = (e: Pointed) => {
    const p = graphPoint(e);
    const zoom = store.getState().transform[2];
    return p ? nodeAt(nodesRef.current ?? [], p, SLOP_PX / zoom) : undefined;
  };

  const leave = useCallback(() => {
    if (over.current === null) return;
    over.current = null;
    setOverCard(false);
    useAppStore.getState().hideCanvasTooltip();
  }, []);

  useEffect(() => {
    if (!far) leave();
  }, [far, leave]);

  const onPointerMove = (e: ReactPointerEvent) => {
    if (!far || e.buttons !== 0) return;
    const node = nodeUnder(e);
    if ((node?.id ?? null) === over.current) return;
    leave();
    if (!node) return;
    over.current = node.id;
    setOverCard(true);
    const app = useAppStore.getState();
    if (!app.canvasTooltipEnabled) return;
    const info = tooltipOf(node.id);
    if (info) app.showCanvasTooltip(info);
  };

  // Selects as a click on a card does: the card alone, or toggled in the selection with the
  // multi-select key. Answers the nodes the press moves.
  const select = (node: CanvasNode, multi: boolean): CanvasNode[] => {
    const nodes = nodesRef.current ?? [];
    if (multi) {
      onNodesChange([
        { type: "select", id: node.id, selected: !node.selected },
      ]);
      return [];
    }
    if (!node.selected)
      onNodesChange([
        ...nodes
          .filter((n) => n.selected)
          .map((n) => ({ type: "select" as const, id: n.id, selected: false })),
        { type: "select", id: node.id, selected: true },
      ]);
    const moved = node.selected ? nodes.filter((n) => n.selected) : [node];
    return moved.filter((n) => n.draggable !== false);
  };

  // The library's box selection passes over hidden nodes: when its box is let go, the nodes
  // wholly inside it are selected here.
  const boxSelect = (e: ReactPointerEvent) => {
    const start = graphPoint(e);
    if (!start) return;
    const up = (ev: PointerEvent) => {
      window.removeEventListener("pointerup", up);
      if (
        Math.hypot(ev.clientX - e.clientX, ev.clientY - e.clientY) <= CLICK_PX
      )
        return;
      const end = toGraph(ev.clientX, ev.clientY);
      if (!end) return;
      const nodes = nodesRef.current ?? [];
      const inside = new Set(nodesInside(nodes, start, end).map((n) => n.id));
      const changes: NodeChange<CanvasNode>[] = nodes
        .filter((n) => (n.selected ?? false) !== inside.has(n.id))
        .map((n) => ({ type: "select", id: n.id, selected: inside.has(n.id) }));
      if (changes.length > 0) onNodesChange(changes);
    };
    window.addEventListener("pointerup", up);
  };

  const onPointerDownCapture = (e: ReactPointerEvent) => {
    if (!far || e.button !== 0) return;
    const node = nodeUnder(e);
    if (!node) return boxSelect(e);
    // The press is the card's: no box selection starts and no mouse events follow.
    e.preventDefault();
    e.stopPropagation();
    leave();
    const multi = e.ctrlKey || e.metaKey;
    const moved = select(node, multi);
    const zoom = store.getState().transform[2];
    const from = { x: e.clientX, y: e.clientY };
    const starts = moved.map((n) => ({ id: n.id, ...n.position }));
    let dragging = false;
    const changes = (ev: PointerEvent, moving: boolean) =>
      starts.map((s): NodeChange<CanvasNode> => ({
        type: "position",
        id: s.id,
        position: {
          x: s.x + (ev.clientX - from.x) / zoom,
          y: s.y + (ev.clientY - from.y) / zoom,
        },
        dragging: moving,
      }));
    const move = (ev: PointerEvent) => {
      if (
        !dragging &&
        Math.hypot(ev.clientX - from.x, ev.clientY - from.y) <= CLICK_PX
      )
        return;
      if (!dragging && starts.length > 0) setDraggingCards(true);
      dragging = starts.length > 0;
      if (dragging) onNodesChange(changes(ev, true));
    };
    const up = (ev: PointerEvent) => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", up);
      if (dragging) {
        setDraggingCards(false);
        onNodesChange(changes(ev, false));
      } else if (ev.type === "pointerup") onClick(node, multi);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", up);
  };

  const onContextMenu = (e: ReactMouseEvent) => {
    if (!far) return;
    const node = nodeUnder(e);
    if (node) onMenu(node, e.clientX, e.clientY);
  };

  return {
    handlers: {
      onPointerDownCapture,
      onPointerMove,
      onPointerLeave: leave,
      onContextMenu,
    },
    overCard,
    dragging: draggingCards,
  };
}
