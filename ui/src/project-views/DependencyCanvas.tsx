import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from "react";
import { sharedUiFlags } from "../store";
import {
  connectedSet,
  edgePath,
  MARGIN,
  NODE_H,
  NODE_W,
  tooltipLines,
  type DependencyLayout,
  type LayoutNode,
} from "./dependencyLayout";
import { ArrowMarkers, EdgeLine, NodeBox, type DrawnEdge } from "./MapDrawing";
import "./dependencyMap.css";
import {
  movedPastClick,
  panBy,
  readViewport,
  storeViewport,
  zoomAt,
  type Viewport,
} from "./viewport";

interface Tooltip {
  x: number;
  y: number;
  lines: string[];
}

const transformOf = (vp: Viewport) =>
  `translate(${vp.tx}px, ${vp.ty}px) scale(${vp.scale})`;

const nodeIdAt = (target: EventTarget | null) =>
  target instanceof Element
    ? (target.closest("[data-node-id]")?.getAttribute("data-node-id") ?? null)
    : null;

const MapContent = memo(function MapContent({
  nodes,
  edges,
  focus,
  hovered,
  selected,
  activeId,
  matches,
}: {
  nodes: LayoutNode[];
  edges: DrawnEdge[];
  focus: string | null;
  hovered: string | null;
  selected: string | null;
  activeId: string | null;
  matches: ReadonlySet<string> | null;
}) {
  const connected = useMemo(() => connectedSet(edges, focus), [edges, focus]);
  return (
    <>
      <g className="wv-depmap-edges">
        {edges.map((e) => {
          const lit = focus !== null && (e.from === focus || e.to === focus);
          return (
            <EdgeLine
              key={e.key}
              edge={e}
              lit={lit}
              faded={focus !== null && !lit}
            />
          );
        })}
      </g>
      {nodes.map((n) => {
        const active = n.id === activeId;
        const strong = active || n.id === selected;
        const match = matches?.has(n.id) ?? false;
        return (
          <NodeBox
            key={n.id}
            node={n}
            active={active}
            look={strong ? "active" : match ? "match" : "plain"}
            outline={
              strong
                ? "accent"
                : match
                  ? "match"
                  : n.id === hovered
                    ? "hover"
                    : "plain"
            }
            faded={
              (matches !== null && !match) ||
              (focus !== null && !connected.has(n.id))
            }
          />
        );
      })}
    </>
  );
});

/** The map's own SVG canvas: pan with any button, zoom with the wheel, hover and select boxes. */
export function DependencyCanvas({
  projectId,
  layout,
  activeId,
  empty,
  query,
  onSelect,
}: {
  projectId: string | null;
  layout: DependencyLayout;
  activeId: string | null;
  /** What the canvas says while it draws no box; nothing while that is not yet known. */
  empty: ReactNode;
  query: string | undefined;
  onSelect: (id: string) => void;
}) {
  const box = useRef<HTMLDivElement>(null);
  const layer = useRef<HTMLDivElement>(null);
  // The viewport lives outside React state: a pan moves one transform, not the whole drawing.
  const view = useRef<Viewport>(readViewport(projectId));
  const panning = useRef(false);
  const [hovered, setHovered] = useState<string | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [tooltip, setTooltip] = useState<Tooltip | null>(null);

  const apply = useCallback(
    (vp: Viewport) => {
      view.current = vp;
      if (layer.current) layer.current.style.transform = transformOf(vp);
      storeViewport(projectId, vp);
    },
    [projectId],
  );

  useEffect(() => {
    view.current = readViewport(projectId);
    if (layer.current)
      layer.current.style.transform = transformOf(view.current);
    setSelected(null);
  }, [projectId]);

  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const rect = el.getBoundingClientRect();
      apply(
        zoomAt(
          view.current,
          e.clientX - rect.left,
          e.clientY - rect.top,
          e.deltaY,
        ),
      );
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [apply]);

  const byId = useMemo(
    () => new Map(layout.nodes.map((n) => [n.id, n])),
    [layout.nodes],
  );
  const edges = useMemo(
    () =>
      layout.edges.flatMap((e): DrawnEdge[] => {
        const from = byId.get(e.from);
        const to = byId.get(e.to);
        if (!from || !to) return [];
        return [
          {
            key: `${e.from}\n${e.to}`,
            from: e.from,
            to: e.to,
            d: edgePath(from, to),
            label: `${from.name} → ${to.name}`,
          },
        ];
      }),
    [layout.edges, byId],
  );
  const extent = useMemo(() => {
    let width = 0;
    let height = 0;
    for (const n of layout.nodes) {
      width = Math.max(width, n.x + NODE_W + MARGIN);
      height = Math.max(height, n.y + NODE_H + MARGIN);
    }
    return { width, height };
  }, [layout.nodes]);
  const matches = useMemo(() => {
    if (!query) return null;
    const q = query.toLowerCase();
    return new Set(
      layout.nodes
        .filter((n) => n.name.toLowerCase().includes(q))
        .map((n) => n.id),
    );
  }, [layout.nodes, query]);

  const onMouseDown = (e: ReactMouseEvent) => {
    if (nodeIdAt(e.target) !== null) return;
    e.preventDefault();
    const start = view.current;
    const x0 = e.clientX;
    const y0 = e.clientY;
    const right = e.button === 2;
    if (right) sharedUiFlags.suppressNextContextMenu = false;
    panning.current = true;
    // While panning, the drawing is one composited layer that moves without being repainted.
    if (layer.current) layer.current.style.willChange = "transform";
    const move = (m: MouseEvent) => {
      const dx = m.clientX - x0;
      const dy = m.clientY - y0;
      if (right && movedPastClick(dx, dy))
        sharedUiFlags.suppressNextContextMenu = true;
      apply(panBy(start, dx, dy));
    };
    const up = () => {
      panning.current = false;
      if (layer.current) layer.current.style.willChange = "";
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };

  const onMouseMove = (e: ReactMouseEvent) => {
    // Boxes passing under a panning pointer are not hovered: that would redraw every frame.
    if (panning.current) return;
    const id = nodeIdAt(e.target);
    const node = id === null ? undefined : byId.get(id);
    if (!node) {
      if (hovered !== null) setHovered(null);
      if (tooltip !== null) setTooltip(null);
      return;
    }
    const rect = e.currentTarget.getBoundingClientRect();
    if (id !== hovered) setHovered(id);
    setTooltip({
      x: e.clientX - rect.left + 14,
      y: e.clientY - rect.top - 8,
      lines: tooltipLines(node),
    });
  };

  const onClick = (e: ReactMouseEvent) => {
    const id = nodeIdAt(e.target);
    if (id === null) {
      setSelected(null);
      return;
    }
    onSelect(id);
    setSelected((s) => (s === id ? null : id));
  };

  const focus = selected ?? hovered;

  return (
    <div
      ref={box}
      className="relative h-full min-w-0 flex-1 cursor-grab overflow-hidden bg-[radial-gradient(var(--color-border)_1px,transparent_1px)] bg-[size:24px_24px]"
      onMouseDown={onMouseDown}
      onMouseMove={onMouseMove}
      onMouseLeave={() => {
        setHovered(null);
        setTooltip(null);
      }}
      onClick={onClick}
    >
      <div
        ref={layer}
        className="absolute top-0 left-0 origin-top-left"
        style={{ transform: transformOf(view.current) }}
      >
        <svg
          aria-label="Dependency map canvas"
          width={extent.width}
          height={extent.height}
          className="overflow-visible select-none"
        >
          <ArrowMarkers />
          <MapContent
            nodes={layout.nodes}
            edges={edges}
            focus={focus}
            hovered={hovered}
            selected={selected}
            activeId={activeId}
            matches={matches}
          />
        </svg>
      </div>
      {layout.nodes.length === 0 && empty && (
        <div className="pointer-events-none absolute inset-0 flex items-center justify-center p-6 text-center tx-base text-fg3">
          {empty}
        </div>
      )}
      <span className="pointer-events-none absolute right-3 bottom-2 tx-xs text-fg3 opacity-60">
        scroll to zoom · drag to pan
      </span>
      {tooltip && (
        <div
          role="tooltip"
          className="pointer-events-none absolute z-10 max-w-[220px] rounded border border-border bg-bg3 px-2 py-1 tx-xs text-fg shadow-lg"
          style={{ left: tooltip.x, top: tooltip.y }}
        >
          {tooltip.lines.map((line, i) => (
            <div key={i} className={i === 0 ? "font-semibold" : "text-fg2"}>
              {line}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
