import {
  Background,
  Controls,
  ReactFlow,
  ReactFlowProvider,
  applyEdgeChanges,
  applyNodeChanges,
  useReactFlow,
  useStore,
  useStoreApi,
  type Connection,
  type EdgeChange,
  type NodeChange,
  type NodeMouseHandler,
  type Viewport,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
} from "react";
import {
  canvasUpdateConcerns,
  createEdge,
  deleteEdge,
  getFunctionGraph,
  listen,
} from "../api";
import { useToast } from "../shell/ToastProvider";
import { useEventsMissed } from "../shared/useLoad";
import { yieldToPage } from "../shared/yieldToPage";
import { dialogHoldsText, useAppStore } from "../store";
import { BlueprintNode, FAR_ZOOM } from "./BlueprintNode";
import { graphBounds } from "./bounds";
import {
  buildCanvasGraph,
  placeholderGraph,
  type CanvasGraph,
} from "./canvasGraph";
import { cardFontsLoaded } from "./cardText";
import { CanvasMiniMap } from "./CanvasMiniMap";
import { CanvasNodeSearch } from "./CanvasNodeSearch";
import { execWireColor } from "./colors";
import { buildCanvasEdge } from "./edges";
import { EdgeWaypointEditor } from "./EdgeWaypointEditor";
import { FarCards } from "./FarCards";
import { FarWires } from "./FarWires";
import { FitButton } from "./FitButton";
import { MIN_ZOOM, fitPlan, measureOverlays, paddingMargin } from "./fitPlan";
import {
  forgetPositions,
  readPlaced,
  readPositions,
  readViewport,
  writePlacedMark,
  writePositions,
  writeViewport,
} from "./layoutStorage";
import { NodeContextMenu, type NodeMenuState } from "./NodeContextMenu";
import { NodeTooltip } from "./NodeTooltip";
import { OrthogonalEdge } from "./OrthogonalEdge";
import { pinTypesCompatible } from "./pins";
import { LeftOutNote } from "./LeftOutNote";
import { PlacedPill } from "./PlacedPill";
import { ReroutableEdge } from "./ReroutableEdge";
import { RerouteNode } from "./RerouteNode";
import type { CanvasEdge, CanvasNode } from "./types";
import { TooltipOf, tooltipSource } from "./tooltips";
import { useFarPointer } from "./useFarPointer";
import { useWaypoints } from "./useWaypoints";
import "./canvas.css";

const nodeTypes = { bp: BlueprintNode, reroute: RerouteNode };
const edgeTypes = { reroutable: ReroutableEdge, orthogonal: OrthogonalEdge };
const PAN_BUTTONS = [2];
const FIT_PADDING = 0.15;
const SAVE_DELAY_MS = 50;
const RIGHT_DRAG_PX = 4;
const BOX_MOVE_PX = 5;
const UNMEASURED = { width: 200, height: 80 };
const MOVING_WIRES_LIMIT = 300;
const NO_EDGES: CanvasEdge[] = [];
const PRO_OPTIONS = { hideAttribution: true };
// The background dots are drawn in the close view only: far away a dot is under a pixel across
// and there are tens of thousands of them, which a window painted without a GPU draws again
// on every pan and zoom frame, at up to a hundred milliseconds a frame.
const DOT_SIZE = 1.5;

// At far zoom the library holds every node hidden: it keeps them for selection, deletion and
// the wires' ends but draws none, the far view does. One copy per node object, so a drag hands
// it new copies of the moved nodes only.
const hiddenCopies = new WeakMap<CanvasNode, CanvasNode>();
function hiddenCopy(node: CanvasNode): CanvasNode {
  let copy = hiddenCopies.get(node);
  if (!copy) hiddenCopies.set(node, (copy = { ...node, hidden: true }));
  return copy;
}

export interface BlueprintCanvasProps {
  functionId: string;
  functionName: string;
}

/** The graph canvas of one function. */
export function BlueprintCanvas(props: BlueprintCanvasProps) {
  return (
    <ReactFlowProvider>
      <CanvasView {...props} />
    </ReactFlowProvider>
  );
}

// Counters of the store whose changes ask the canvas to act; their value when the canvas is
// shown triggers nothing.
function useTick(tick: number, act: () => void) {
  const seen = useRef(tick);
  useEffect(() => {
    if (tick === seen.current) return;
    seen.current = tick;
    act();
  }, [tick, act]);
}

function CanvasView({ functionId, functionName }: BlueprintCanvasProps) {
  const flow = useReactFlow<CanvasNode, CanvasEdge>();
  const far = useStore((s) => s.transform[2] < FAR_ZOOM);
  const farRef = useRef(far);
  farRef.current = far;
  // While the view moves close up it is one composited layer: a pan or zoom frame then moves
  // pixels instead of painting every card and wire again. Far away the view is a few paths,
  // cheaper to paint again than a layer the size of the whole graph is to composite.
  const [moving, setMoving] = useState(false);
  const [nodes, setNodes] = useState<CanvasNode[]>([]);
  const [edges, setEdges] = useState<CanvasEdge[]>([]);
  const [placed, setPlaced] = useState<Set<string>>(new Set());
  const [leftOut, setLeftOut] = useState<string[]>([]);
  const [focus, setFocus] = useState<Set<string> | null>(null);
  const [menu, setMenu] = useState<NodeMenuState | null>(null);
  const [searching, setSearching] = useState(false);
  const edgeStyle = useAppStore((s) => s.canvasEdgeStyle);
  const focusMode = useAppStore((s) => s.canvasFocusMode);
  const resetTick = useAppStore((s) => s.canvasResetTick);
  const clearTick = useAppStore((s) => s.canvasClearWaypointsTick);

  const shown = useRef(functionId);
  shown.current = functionId;
  const loads = useRef(0);
  const pinTypes = useRef(new Map<string, string>());
  const storedEdges = useRef(new Set<string>());
  // False while the graph is drawn from editor text: its pins are not in the database.
  const wiresStored = useRef(true);
  const toast = useToast();
  const nodesRef = useRef(nodes);
  nodesRef.current = nodes;
  const edgesRef = useRef(edges);
  edgesRef.current = edges;
  const hoveredEdge = useRef<string | null>(null);
  const tooltipOf = useMemo(
    () =>
      tooltipSource(
        () => nodesRef.current,
        () => edgesRef.current,
      ),
    [],
  );
  const viewportOf = useRef<string | null>(null);
  const waypoints = useWaypoints(functionId, setEdges);

  // The library hands out a new helper object once its viewport is ready; a load must not
  // run again for that.
  const flowRef = useRef(flow);
  flowRef.current = flow;
  const storeApi = useStoreApi<CanvasNode, CanvasEdge>();
  const container = useRef<HTMLDivElement>(null);
  const [minZoom, setMinZoom] = useState(MIN_ZOOM);
  // The zoom floor goes as low as the whole graph needs, so the view fits it whole, clear of
  // the minimap and the zoom buttons, and a saved view of a very large graph is reached again.
  const planFit = useCallback(
    (nodes: CanvasNode[]) => {
      const bounds = graphBounds(nodes);
      const pane = container.current?.querySelector(".react-flow");
      if (!bounds || !pane) return null;
      const state = storeApi.getState();
      const size = { width: state.width, height: state.height };
      const plan = fitPlan(
        bounds,
        size,
        measureOverlays(pane),
        paddingMargin(size, FIT_PADDING),
        state.maxZoom,
      );
      state.setMinZoom(plan.floor);
      setMinZoom(plan.floor);
      return plan.viewport;
    },
    [storeApi],
  );
  const fitGraph = useCallback(
    (nodes: CanvasNode[], duration: number) => {
      const viewport = planFit(nodes);
      if (viewport) void flowRef.current.setViewport(viewport, { duration });
    },
    [planFit],
  );
  // Set before the cards are drawn, so only those in the first view are ever drawn.
  const showViewport = useCallback(
    (id: string, nodes: CanvasNode[]) => {
      if (shown.current !== id) return;
      if (storeApi.getState().width === 0)
        return void requestAnimationFrame(() => showViewport(id, nodes));
      const saved = readViewport(id);
      if (saved !== null && saved !== "bad") {
        planFit(nodes);
        void flowRef.current.setViewport(saved);
      } else fitGraph(nodes, saved === "bad" ? 300 : 0);
    },
    [storeApi, planFit, fitGraph],
  );

  const load = useCallback(() => {
    const id = functionId;
    const seq = ++loads.current;
    waypoints.reload();
    const placedIds = readPlaced(id);
    const style = useAppStore.getState().canvasEdgeStyle;
    void (async () => {
      let built: CanvasGraph;
      // Cards are sized from their texts, measured in the font they are drawn in.
      const fonts = cardFontsLoaded();
      try {
        const graph = await getFunctionGraph(id);
        await fonts;
        // Reading a large answer, building its cards and drawing them are three tasks, so
        // the page answers input in between.
        await yieldToPage();
        if (seq !== loads.current) return;
        built = buildCanvasGraph(graph, {
          functionName,
          saved: readPositions(id),
          waypoints: waypoints.ofStyle(style),
          onWaypointChange: waypoints.update,
          style,
        });
      } catch {
        await fonts;
        built = placeholderGraph(functionName);
      }
      await yieldToPage();
      // The user has moved on (or away): this answer is for a canvas no longer shown.
      if (seq !== loads.current) return;
      if (built.positionsStale) forgetPositions(id);
      pinTypes.current = built.pinTypes;
      wiresStored.current = built.storedEdgeIds !== null;
      if (built.storedEdgeIds) storedEdges.current = built.storedEdgeIds;
      for (const node of built.nodes)
        if (node.type === "bp") node.data.isPlaced = placedIds.has(node.id);
      const hadNodes = nodesRef.current.length > 0;
      if (built.nodes.length > 0 && (viewportOf.current !== id || !hadNodes)) {
        viewportOf.current = id;
        showViewport(id, built.nodes);
      }
      // Set after the viewport: the library draws only the cards in the first view, and none
      // when it is far.
      setNodes(built.nodes);
      setEdges(built.edges);
      setPlaced(placedIds);
      setLeftOut(built.leftOut);
      setFocus(null);
    })();
    // A new wire style reloads too: every wire takes its type and that style's waypoints.
  }, [functionId, functionName, edgeStyle, waypoints, showViewport]);

  useEffect(() => {
    load();
  }, [load]);
  // A canvas update the stream may have missed.
  useEventsMissed(load);

  // Late answers after unmounting are dropped too.
  useEffect(
    () => () => {
      loads.current++;
      useAppStore.getState().hideCanvasTooltip();
    },
    [],
  );

  useEffect(() => {
    const stop = listen("canvas-update", (payload) => {
      if (canvasUpdateConcerns(payload, shown.current)) load();
    });
    const onReset = (e: Event) => {
      if (
        (e as CustomEvent<{ functionId?: string }>).detail?.functionId ===
        shown.current
      )
        load();
    };
    window.addEventListener("wv-reset-canvas", onReset);
    return () => {
      stop.then((unlisten) => unlisten());
      window.removeEventListener("wv-reset-canvas", onReset);
    };
  }, [load]);

  useTick(
    resetTick,
    useCallback(() => {
      forgetPositions(shown.current);
      window.dispatchEvent(
        new CustomEvent("wv-reset-canvas", {
          detail: { functionId: shown.current },
        }),
      );
    }, []),
  );
  useTick(clearTick, waypoints.clear);

  useEffect(() => {
    if (!focusMode) setFocus(null);
  }, [focusMode]);

  // Execution wires follow the theme.
  useEffect(() => {
    const observer = new MutationObserver(() => {
      const color = execWireColor();
      setEdges((es) =>
        es.map((e) =>
          e.data?.isExec
            ? {
                ...e,
                style: { ...e.style, stroke: color },
                data: { ...e.data, color },
              }
            : e,
        ),
      );
    });
    observer.observe(document.documentElement, {
      attributes: true,
      attributeFilter: ["data-theme"],
    });
    return () => observer.disconnect();
  }, []);

  // Ctrl+F on the canvas searches its nodes.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.code === "KeyF") {
        e.preventDefault();
        setSearching(true);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // Wires that leave the view: those stored are deleted from the database too.
  const forgetWires = useCallback(
    (ids: string[]) => {
      for (const id of ids) {
        if (!storedEdges.current.has(id)) continue;
        storedEdges.current.delete(id);
        deleteEdge(id).catch((err) => {
          console.error("deleteEdge failed", err);
          toast.show(`Wire not deleted: ${String(err)}`, "error");
        });
      }
    },
    [toast],
  );

  const saveTimer = useRef(0);
  // The nodes this page moved since its last position save: only they are written.
  const moved = useRef(new Set<string>());
  const onNodesChange = useCallback(
    (changes: NodeChange<CanvasNode>[]) => {
      setNodes((ns) => applyNodeChanges(changes, ns));
      // At far zoom the library holds no wires, so a deleted node's wires are taken here.
      const removed = new Set(
        changes.flatMap((c) => (c.type === "remove" ? [c.id] : [])),
      );
      if (farRef.current && removed.size > 0) {
        const at = (e: CanvasEdge) =>
          removed.has(e.source) || removed.has(e.target);
        forgetWires(edgesRef.current.filter(at).map((e) => e.id));
        setEdges((es) => es.filter((e) => !at(e)));
      }
      for (const c of changes)
        if (c.type === "position") moved.current.add(c.id);
      if (changes.some((c) => c.type === "position" && c.dragging === false)) {
        const id = shown.current;
        window.clearTimeout(saveTimer.current);
        saveTimer.current = window.setTimeout(() => {
          const ids = moved.current;
          moved.current = new Set();
          if (shown.current !== id) return;
          const nodes = nodesRef.current;
          writePositions(
            id,
            nodes.filter((n) => ids.has(n.id)),
            nodes.length,
          );
        }, SAVE_DELAY_MS);
      }
    },
    [forgetWires],
  );

  const onEdgesChange = useCallback(
    (changes: EdgeChange<CanvasEdge>[]) => {
      forgetWires(changes.filter((c) => c.type === "remove").map((c) => c.id));
      setEdges((es) => applyEdgeChanges(changes, es));
    },
    [forgetWires],
  );

  const isValidConnection = useCallback(
    (c: Connection | CanvasEdge) =>
      !!c.sourceHandle &&
      !!c.targetHandle &&
      pinTypesCompatible(
        pinTypes.current.get(c.sourceHandle) ?? "object",
        pinTypes.current.get(c.targetHandle) ?? "object",
      ),
    [],
  );

  const onConnect = useCallback(
    (c: Connection) => {
      if (!c.sourceHandle || !c.targetHandle) return;
      const refuse = (reason: string) => {
        console.error("createEdge failed", reason);
        toast.show(reason, "error");
      };
      if (!wiresStored.current)
        return refuse(
          "This graph is drawn from editor text, so its wires cannot be stored",
        );
      const id = shown.current;
      const seq = loads.current;
      createEdge(id, c.sourceHandle, c.targetHandle).then(
        (edgeId) => {
          if (seq !== loads.current) return;
          storedEdges.current.add(edgeId);
          const style = useAppStore.getState().canvasEdgeStyle;
          const edge = buildCanvasEdge(
            {
              id: edgeId,
              source: c.source,
              sourceHandle: c.sourceHandle!,
              target: c.target,
              targetHandle: c.targetHandle!,
            },
            pinTypes.current,
            waypoints.ofStyle(style),
            waypoints.update,
            style,
          );
          setEdges((es) => [...es, edge]);
        },
        (err) => refuse(`Wire not stored: ${String(err)}`),
      );
    },
    [waypoints, toast],
  );

  const clickNode = useCallback(
    (node: CanvasNode, multi: boolean) => {
      if (multi) {
        const next = writePlacedMark(
          shown.current,
          node.id,
          !placed.has(node.id),
        );
        setPlaced(next);
        setNodes((ns) =>
          ns.map((n) =>
            n.type === "bp" && (n.data.isPlaced ?? false) !== next.has(n.id)
              ? { ...n, data: { ...n.data, isPlaced: next.has(n.id) } }
              : n,
          ),
        );
        return;
      }
      if (!focusMode) return;
      const set = new Set([node.id]);
      for (const edge of edgesRef.current) {
        if (edge.source === node.id) set.add(edge.target);
        if (edge.target === node.id) set.add(edge.source);
      }
      setFocus(set);
    },
    [placed, focusMode],
  );
  const onNodeClick: NodeMouseHandler<CanvasNode> = useCallback(
    (e, node) => clickNode(node, e.ctrlKey || e.metaKey),
    [clickNode],
  );

  // A right-button drag pans; the menu that the release would open is swallowed.
  const press = useRef<{ x: number; y: number; button: number } | null>(null);
  const swallowMenu = useRef(false);
  const onMouseDownCapture = (e: ReactMouseEvent) => {
    press.current = { x: e.clientX, y: e.clientY, button: e.button };
    if (e.button === 2) swallowMenu.current = false;
  };
  const onMouseMoveCapture = (e: ReactMouseEvent) => {
    const p = press.current;
    if (
      p?.button === 2 &&
      (e.buttons & 2) !== 0 &&
      (Math.abs(e.clientX - p.x) > RIGHT_DRAG_PX ||
        Math.abs(e.clientY - p.y) > RIGHT_DRAG_PX)
    )
      swallowMenu.current = true;
  };
  const onMouseUpCapture = (e: ReactMouseEvent) => {
    const p = press.current;
    press.current = null;
    if (
      !p ||
      p.button !== 0 ||
      e.button !== 0 ||
      (Math.abs(e.clientX - p.x) < BOX_MOVE_PX &&
        Math.abs(e.clientY - p.y) < BOX_MOVE_PX)
    )
      return;
    // The library's box selection misses the small reroute dots; pick them up here.
    const end = { x: e.clientX, y: e.clientY };
    requestAnimationFrame(() => {
      const a = flow.screenToFlowPosition(p);
      const b = flow.screenToFlowPosition(end);
      const [x0, x1] = [Math.min(a.x, b.x), Math.max(a.x, b.x)];
      const [y0, y1] = [Math.min(a.y, b.y), Math.max(a.y, b.y)];
      setNodes((ns) =>
        ns.map((n) => {
          const cx = n.position.x + 7;
          const cy = n.position.y + 7;
          return n.type === "reroute" &&
            !n.selected &&
            cx >= x0 &&
            cx <= x1 &&
            cy >= y0 &&
            cy <= y1
            ? { ...n, selected: true }
            : n;
        }),
      );
    });
  };
  const onContextMenuCapture = (e: ReactMouseEvent) => {
    e.preventDefault();
    if (!swallowMenu.current) return;
    swallowMenu.current = false;
    e.stopPropagation();
  };

  const openMenu = useCallback((node: CanvasNode, x: number, y: number) => {
    if (node.type === "bp") setMenu({ nodeId: node.id, x, y });
  }, []);
  const onNodeContextMenu: NodeMouseHandler<CanvasNode> = useCallback(
    (e, node) => {
      e.preventDefault();
      openMenu(node, e.clientX, e.clientY);
    },
    [openMenu],
  );
  const {
    handlers: farHandlers,
    overCard,
    dragging: farDragging,
  } = useFarPointer({
    far,
    nodes: nodesRef,
    onNodesChange,
    onClick: clickNode,
    onMenu: openMenu,
    tooltipOf,
  });

  const jumpTo = (nodeId: string) => {
    setSearching(false);
    const node = flow.getNode(nodeId);
    if (!node) return;
    const w = node.measured?.width ?? UNMEASURED.width;
    const h = node.measured?.height ?? UNMEASURED.height;
    flow.setCenter(node.position.x + w / 2, node.position.y + h / 2, {
      zoom: Math.max(flow.getZoom(), 0.8),
      duration: 350,
    });
  };

  // The library's props stay the same objects from one render to the next: a new handler
  // renders its whole view again, and a drag renders the canvas on every move.
  const onPaneClick = useCallback(() => {
    setFocus(null);
    // A node menu holding a typed question ends only by its own Close or Escape.
    if (!dialogHoldsText()) setMenu(null);
  }, []);
  const onMoveStart = useCallback(() => setMoving(true), []);
  const onMoveEnd = useCallback((_: unknown, viewport: Viewport) => {
    setMoving(false);
    // The view belongs to the graph it shows: a gesture that ends while the next function
    // loads must not give that function this one's view.
    if (viewportOf.current) writeViewport(viewportOf.current, viewport);
  }, []);

  const shownNodes = useMemo(
    () =>
      focus
        ? nodes.map((n) => ({
            ...n,
            style: {
              ...n.style,
              opacity: focus.has(n.id) ? 1 : 0.1,
              transition: "opacity 0.15s",
            },
          }))
        : nodes,
    [nodes, focus],
  );
  // A drag at far zoom moves the far view alone: the library, which holds every node hidden,
  // takes the new places when the drag ends, not all its nodes again on every move.
  const libraryNodes = useRef<CanvasNode[]>([]);
  const flowNodes = useMemo(() => {
    if (!farDragging)
      libraryNodes.current = far ? shownNodes.map(hiddenCopy) : shownNodes;
    return libraryNodes.current;
  }, [far, farDragging, shownNodes]);
  const shownEdges = useMemo(
    () =>
      focus
        ? edges.map((e) =>
            focus.has(e.source) && focus.has(e.target)
              ? e
              : { ...e, style: { ...e.style, opacity: 0.06 } },
          )
        : edges,
    [edges, focus],
  );

  return (
    <div
      ref={container}
      data-context-menu=""
      className={`relative h-full w-full ${
        edges.length > MOVING_WIRES_LIMIT ? "wv-still-wires" : ""
      } ${moving && !far ? "wv-layer" : ""} ${overCard ? "wv-far-over" : ""}`}
      onMouseDownCapture={onMouseDownCapture}
      onMouseMoveCapture={onMouseMoveCapture}
      onMouseUpCapture={onMouseUpCapture}
      onContextMenuCapture={onContextMenuCapture}
      {...farHandlers}
    >
      <TooltipOf.Provider value={tooltipOf}>
        <ReactFlow<CanvasNode, CanvasEdge>
          nodes={flowNodes}
          edges={far ? NO_EDGES : shownEdges}
          nodeTypes={nodeTypes}
          edgeTypes={edgeTypes}
          onNodesChange={onNodesChange}
          onEdgesChange={onEdgesChange}
          onConnect={onConnect}
          isValidConnection={isValidConnection}
          onNodeClick={onNodeClick}
          onNodeContextMenu={onNodeContextMenu}
          onPaneClick={onPaneClick}
          onMoveStart={onMoveStart}
          onMoveEnd={onMoveEnd}
          panOnDrag={PAN_BUTTONS}
          selectionOnDrag
          onlyRenderVisibleElements
          minZoom={minZoom}
          proOptions={PRO_OPTIONS}
          colorMode="dark"
        >
          {!far && (
            <Background gap={24} size={DOT_SIZE} color="var(--color-border2)" />
          )}
          <Controls showInteractive={false} showFitView={false}>
            {/* Every card, the hidden ones of the far view too. */}
            <FitButton onFit={() => fitGraph(nodesRef.current, 0)} />
          </Controls>
          <CanvasMiniMap nodes={shownNodes} />
          {far && <FarWires edges={shownEdges} nodes={shownNodes} />}
          {far && <FarCards nodes={shownNodes} />}
          <EdgeWaypointEditor
            hoveredEdge={hoveredEdge}
            edges={edgesRef}
            updateWaypoints={waypoints.update}
          />
        </ReactFlow>
      </TooltipOf.Provider>
      <PlacedPill nodes={nodes} placed={placed} />
      <LeftOutNote lines={leftOut} />
      <NodeTooltip />
      {menu && (
        <NodeContextMenu
          menu={menu}
          nodes={nodes}
          edges={edges}
          onClose={() => setMenu(null)}
        />
      )}
      {searching && (
        <CanvasNodeSearch
          nodes={nodes}
          onJump={jumpTo}
          onClose={() => setSearching(false)}
        />
      )}
    </div>
  );
}
