import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Blueprint, BpFunction } from "../types/catalog";

class MemoryStorage {
  items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

class BrokenStorage {
  getItem(): string | null {
    throw new Error("denied");
  }
  setItem() {
    throw new Error("denied");
  }
  removeItem() {
    throw new Error("denied");
  }
}

let storage: MemoryStorage;

async function freshStore(
  initial: Record<string, string> = {},
  backing: object = storage,
) {
  for (const [k, v] of Object.entries(initial)) storage.setItem(k, v);
  vi.stubGlobal("localStorage", backing);
  vi.resetModules();
  return (await import("./appStore")).useAppStore;
}

const bp = (id: string): Blueprint =>
  ({ id, name: `BP_${id}`, project_id: "p1" }) as Blueprint;
const fn = (id: string, blueprintId = "b1"): BpFunction =>
  ({ id, name: `Fn_${id}`, blueprint_id: blueprintId }) as BpFunction;

async function loadedStore(fnIds: string[]) {
  const store = await freshStore();
  store.getState().setActiveProject("p1");
  store.getState().setBlueprints([bp("b1")]);
  store.getState().setFunctions(fnIds.map((id) => fn(id)));
  return store;
}

const entry = (functionId: string) => ({
  type: "function",
  blueprintId: "b1",
  functionId,
});

beforeEach(() => {
  storage = new MemoryStorage();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("navigation history", () => {
  test("repeats of the current function add nothing; returns do", async () => {
    const store = await loadedStore(["a", "b"]);
    const { setActiveFunction } = store.getState();
    setActiveFunction("a");
    setActiveFunction("a");
    expect(store.getState().navBack).toEqual([entry("a")]);
    setActiveFunction("b");
    setActiveFunction("a");
    expect(store.getState().navBack.map((e) => e.functionId)).toEqual([
      "a",
      "b",
      "a",
    ]);
  });

  test("keeps the last ten and walks back and forward through them", async () => {
    const ids = Array.from({ length: 11 }, (_, i) => `f${i}`);
    const store = await loadedStore(ids);
    ids.forEach((id) => store.getState().setActiveFunction(id));
    expect(store.getState().navBack.map((e) => e.functionId)).toEqual(
      ids.slice(1),
    );

    const shown = [];
    for (let i = 0; i < 9; i++)
      shown.push(store.getState().navGoBack()?.functionId);
    expect(shown).toEqual(ids.slice(1, 10).reverse());
    expect(store.getState().navGoBack()).toBeNull();
    expect(store.getState().navForward).toHaveLength(9);

    expect(store.getState().navGoForward()).toEqual(entry("f2"));
    expect(store.getState().navBack.map((e) => e.functionId)).toEqual([
      "f1",
      "f2",
    ]);

    store.getState().setActiveFunction("f5");
    expect(store.getState().navForward).toEqual([]);
    expect(store.getState().navGoForward()).toBeNull();
  });

  test("functions that are not loaded, or no project, record nothing", async () => {
    const store = await loadedStore(["a"]);
    store.getState().setFunctions([fn("a"), fn("orphan", "missing-bp")]);
    store.getState().setActiveFunction("unknown");
    store.getState().setActiveFunction("orphan");
    expect(store.getState().activeFunctionId).toBe("orphan");

    store.setState({ activeProjectId: null });
    store.getState().setActiveFunction("a");
    expect(store.getState().activeFunctionId).toBe("a");
    expect(store.getState().navBack).toEqual([]);
    expect(storage.items.size).toBe(0);
  });

  test("changing project empties the project's lists but keeps the history", async () => {
    const store = await loadedStore(["a"]);
    store.getState().setActiveBlueprint("b1");
    store.getState().setActiveFunction("a");
    store.getState().setActiveProject("p2");
    const s = store.getState();
    expect([
      s.activeBlueprintId,
      s.activeFunctionId,
      s.blueprints,
      s.functions,
    ]).toEqual([null, null, [], []]);
    expect(s.navBack).toEqual([entry("a")]);
  });
});

describe("recent functions", () => {
  const recent = () =>
    JSON.parse(storage.getItem("wv_recent_fns_p1") ?? "null");

  test("newest first, one entry per function, at most ten", async () => {
    const ids = Array.from({ length: 12 }, (_, i) => `f${i}`);
    const store = await loadedStore(ids);
    vi.spyOn(Date, "now").mockReturnValue(1000);
    ids.forEach((id) => store.getState().setActiveFunction(id));
    vi.spyOn(Date, "now").mockReturnValue(2000);
    store.getState().setActiveFunction("f5", true);

    const list = recent();
    expect(list).toHaveLength(10);
    expect(list[0]).toEqual({
      fnId: "f5",
      fnName: "Fn_f5",
      bpName: "BP_b1",
      bpId: "b1",
      ts: 2000,
    });
    expect(list.filter((e: { fnId: string }) => e.fnId === "f5")).toHaveLength(
      1,
    );
    expect(list[1].fnId).toBe("f11");
  });

  test("an unreadable list is left alone and the selection still happens", async () => {
    storage.setItem("wv_recent_fns_p1", '{"not": "a list"}');
    const store = await loadedStore(["a"]);
    store.getState().setActiveFunction("a");
    expect(recent()).toEqual({ not: "a list" });
    expect(store.getState().navBack).toEqual([entry("a")]);
  });
});

describe("stored preferences", () => {
  test.each([
    [
      {},
      {
        activeRailSection: "blueprints",
        canvasShowIds: false,
        canvasEdgeStyle: "bezier",
        canvasTooltipEnabled: true,
        canvasFocusMode: false,
      },
    ],
    [
      {
        wv_rail_section: "cpp",
        wv_canvas_show_ids: "true",
        wv_edge_style: "step",
        wv_canvas_tooltip: "false",
        wv_canvas_focus: "true",
      },
      {
        activeRailSection: "cpp",
        canvasShowIds: true,
        canvasEdgeStyle: "step",
        canvasTooltipEnabled: false,
        canvasFocusMode: true,
      },
    ],
    [
      {
        wv_rail_section: "nowhere",
        wv_canvas_show_ids: "yes",
        wv_edge_style: "straight",
        wv_canvas_tooltip: "no",
        wv_canvas_focus: "1",
      },
      {
        activeRailSection: "blueprints",
        canvasShowIds: false,
        canvasEdgeStyle: "straight",
        canvasTooltipEnabled: true,
        canvasFocusMode: false,
      },
    ],
  ])("read once at start: %o", async (stored, expected) => {
    const store = await freshStore(stored);
    expect(store.getState()).toMatchObject(expected);
  });

  test("toggles store their new value", async () => {
    const store = await freshStore({ wv_edge_style: "straight" });
    const s = store.getState();
    s.toggleCanvasEdgeStyle();
    expect(storage.getItem("wv_edge_style")).toBe("step");
    s.toggleCanvasEdgeStyle();
    expect(storage.getItem("wv_edge_style")).toBe("bezier");
    s.toggleCanvasShowIds();
    s.toggleCanvasFocusMode();
    s.showCanvasTooltip({
      bglId: "x",
      execFrom: [],
      execTo: [],
      inputs: [],
      outputs: [],
    });
    s.toggleCanvasTooltip();
    s.setActiveRailSection("graph");
    expect(Object.fromEntries(storage.items)).toMatchObject({
      wv_canvas_show_ids: "true",
      wv_canvas_focus: "true",
      wv_canvas_tooltip: "false",
      wv_rail_section: "graph",
    });
    expect(store.getState().canvasTooltipInfo).toBeNull();
  });

  test("without storage every preference has its default and toggles still work", async () => {
    const store = await freshStore({}, new BrokenStorage());
    expect(store.getState()).toMatchObject({
      activeRailSection: "blueprints",
      canvasTooltipEnabled: true,
    });
    store.getState().toggleCanvasShowIds();
    store.getState().setActiveRailSection("home");
    expect(store.getState()).toMatchObject({
      canvasShowIds: true,
      activeRailSection: "home",
    });
  });
});

describe("last selection", () => {
  test("a null id forgets its key only", async () => {
    await freshStore();
    const { saveLastSelection, loadLastSelection } =
      await import("./lastSelection");
    saveLastSelection("p1", "f1");
    expect(loadLastSelection()).toEqual({ projectId: "p1", functionId: "f1" });
    saveLastSelection("p2", null);
    expect(loadLastSelection()).toEqual({ projectId: "p2", functionId: null });
    expect(storage.items.has("wv_active_function")).toBe(false);
  });
});
