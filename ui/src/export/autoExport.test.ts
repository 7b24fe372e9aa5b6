import { beforeEach, expect, test, vi } from "vitest";
import type { Blueprint, BpFunction } from "../types/catalog";

// The back end answers the lists from `projectFunctions` (project → Blueprint → function ids).
let projectFunctions: Record<string, Record<string, string[]>> = {};
let exportFails = false;
let exportNote: string | null = null;
const invoke = vi.fn(
  async (name: string, args: Record<string, unknown> = {}) => {
    switch (name) {
      case "list_blueprints":
        return Object.keys(
          projectFunctions[args.projectId as string] ?? {},
        ).map((id) => ({ id, project_id: args.projectId }));
      case "list_functions": {
        const all = Object.values(projectFunctions).flatMap((bps) =>
          Object.entries(bps),
        );
        const ids = all.find(([bp]) => bp === args.blueprintId)?.[1] ?? [];
        return ids.map((id) => ({ id, blueprint_id: args.blueprintId }));
      }
      case "auto_export_function":
        if (exportFails) throw "Function not found: Query returned no rows";
        return exportNote;
    }
    throw `unexpected ${name}`;
  },
);
vi.mock("../api/bridge", () => ({
  invoke,
  listen: vi.fn(),
  insideProgramWindow: () => false,
}));

const { triggerAutoExport } = await import("./autoExport");
const { useAppStore } = await import("../store");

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

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const exports = () =>
  invoke.mock.calls.filter(([name]) => name === "auto_export_function");

interface Case {
  name: string;
  stored: Record<string, string>;
  /** What the sidebar has loaded: the active project's Blueprint b1 and its functions. */
  loaded: string[];
  activeProjectId: string | null;
  exported: boolean;
}

beforeEach(() => {
  invoke.mockClear();
  exportFails = false;
  projectFunctions = {
    p1: { b0: ["other"], b1: ["f", "fresh"] },
    p2: { b2: ["g"] },
  };
});

test.each<Case>([
  {
    name: "the function's project has the switch on",
    stored: { wv_projects_dir: "/out", wv_auto_export_p1: "1" },
    loaded: ["f"],
    activeProjectId: "p1",
    exported: true,
  },
  {
    name: "no export directory",
    stored: { wv_auto_export_p1: "1" },
    loaded: ["f"],
    activeProjectId: "p1",
    exported: false,
  },
  {
    name: "an empty export directory",
    stored: { wv_projects_dir: "", wv_auto_export_p1: "1" },
    loaded: ["f"],
    activeProjectId: "p1",
    exported: false,
  },
  {
    name: "switched off for its project, on for another",
    stored: {
      wv_projects_dir: "/out",
      wv_auto_export_p1: "0",
      wv_auto_export_p2: "1",
    },
    loaded: ["f"],
    activeProjectId: "p1",
    exported: false,
  },
  {
    name: "a stored value other than 1",
    stored: { wv_projects_dir: "/out", wv_auto_export_p1: "true" },
    loaded: ["f"],
    activeProjectId: "p1",
    exported: false,
  },
  {
    name: "a function not loaded yet, found in the active project",
    stored: { wv_projects_dir: "/out", wv_auto_export_p1: "1" },
    loaded: [],
    activeProjectId: "p1",
    exported: true,
  },
  {
    name: "a function not loaded and not in the active project",
    stored: { wv_projects_dir: "/out", wv_auto_export_p2: "1" },
    loaded: [],
    activeProjectId: "p2",
    exported: false,
  },
  {
    name: "a function not loaded and no active project",
    stored: { wv_projects_dir: "/out", wv_auto_export_p1: "1" },
    loaded: [],
    activeProjectId: null,
    exported: false,
  },
])("$name: exported $exported", async (c) => {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(c.stored))
    storage.setItem(key, value);
  vi.stubGlobal("localStorage", storage);
  useAppStore.setState({
    activeProjectId: c.activeProjectId,
    activeBlueprintId: null,
    blueprints: [{ id: "b1", project_id: "p1" } as Blueprint],
    functions: c.loaded.map((id) => ({ id, blueprint_id: "b1" }) as BpFunction),
  });
  const functionId = c.loaded[0] ?? "fresh";

  const onNote = vi.fn();
  expect(triggerAutoExport(functionId, onNote)).toBeUndefined();
  await settle();
  expect(onNote).not.toHaveBeenCalled();

  expect(exports()).toEqual(
    c.exported
      ? [["auto_export_function", { functionId, exportDir: "/out" }]]
      : [],
  );
});

/** Function f of the active project p1, loaded, with automatic export on into /out. */
function exportingF() {
  useAppStore.setState({
    activeProjectId: "p1",
    blueprints: [{ id: "b1", project_id: "p1" } as Blueprint],
    functions: [{ id: "f", blueprint_id: "b1" } as BpFunction],
  });
  const storage = new MemoryStorage();
  storage.setItem("wv_projects_dir", "/out");
  storage.setItem("wv_auto_export_p1", "1");
  vi.stubGlobal("localStorage", storage);
}

test("failures reach no one: a rejected export and unreadable storage", async () => {
  const unhandled = vi.fn();
  process.on("unhandledRejection", unhandled);
  exportingF();
  exportFails = true;
  const onNote = vi.fn();
  triggerAutoExport("f", onNote);
  await settle();
  expect(exports()).toHaveLength(1);
  expect(onNote).not.toHaveBeenCalled();

  vi.stubGlobal("localStorage", {
    getItem() {
      throw new Error("denied");
    },
  });
  expect(() => triggerAutoExport("f", onNote)).not.toThrow();
  await settle();
  process.off("unhandledRejection", unhandled);
  expect(unhandled).not.toHaveBeenCalled();
  expect(exports()).toHaveLength(1);
});

test("a file of the user's that the export kept aside is told", async () => {
  exportingF();
  exportFails = false;
  exportNote =
    "The export writes its own Refuel.md; yours is kept as Refuel (yours).md.";
  const onNote = vi.fn();
  triggerAutoExport("f", onNote);
  await settle();
  exportNote = null;
  expect(onNote).toHaveBeenCalledWith(
    "The export writes its own Refuel.md; yours is kept as Refuel (yours).md.",
  );
});
