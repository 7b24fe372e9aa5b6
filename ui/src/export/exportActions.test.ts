import { beforeEach, expect, test, vi } from "vitest";

// Answers by command name; a function answer is called with the arguments, a thrown text is
// the command's rejection.
type Answer = unknown | ((args: Record<string, unknown>) => unknown);
let answers: Record<string, Answer> = {};
const invoke = vi.fn(
  async (name: string, args: Record<string, unknown> = {}) => {
    if (!(name in answers)) throw `unexpected ${name}`;
    const answer = answers[name];
    return typeof answer === "function" ? answer(args) : answer;
  },
);
vi.mock("../api/bridge", () => ({
  invoke,
  listen: vi.fn(),
  insideProgramWindow: () => true,
}));

const { exportProject, reexportProject, importProject } =
  await import("./exportActions");
const { useAppStore, readStored } = await import("../store");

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

const fail = (text: string) => () => {
  throw text;
};
const sent = (name: string) =>
  invoke.mock.calls.filter(([n]) => n === name).map(([, args]) => args);
const emptyProject = {
  list_blueprints: [],
  export_project: "/out/My Game",
  list_projects: [{ id: "new", name: "My Game (2)" }],
};

beforeEach(() => {
  invoke.mockClear();
  vi.stubGlobal("localStorage", new MemoryStorage());
  useAppStore.setState({
    busyExport: false,
    busyReexport: false,
    busyImport: false,
    exportProgress: null,
    exportStatus: null,
    activeProjectId: "p",
  });
});

test.each<{
  name: string;
  run: () => Promise<void>;
  answers: Record<string, Answer>;
  status: { text: string; ok: boolean; notes?: string[] } | null;
  lastExport: string | null;
}>([
  {
    name: "export into the settings' folder",
    run: () => exportProject("p", "/out"),
    answers: emptyProject,
    status: { text: "Exported to: /out/My Game", ok: true },
    lastExport: "/out",
  },
  {
    name: "export into a picked folder",
    run: () => exportProject("p", ""),
    answers: { ...emptyProject, "plugin:dialog|open": "/picked" },
    status: { text: "Exported to: /out/My Game", ok: true },
    lastExport: "/picked",
  },
  {
    name: "a cancelled picker",
    run: () => exportProject("p", ""),
    answers: { ...emptyProject, "plugin:dialog|open": null },
    status: null,
    lastExport: null,
  },
  {
    name: "a picker answering a list",
    run: () => exportProject("p", ""),
    answers: { ...emptyProject, "plugin:dialog|open": ["/a", "/b"] },
    status: null,
    lastExport: null,
  },
  {
    name: "a failing picker",
    run: () => exportProject("p", ""),
    answers: { "plugin:dialog|open": fail("invalid type: string") },
    status: { text: "invalid type: string", ok: false },
    lastExport: null,
  },
  {
    name: "a failing export",
    run: () => exportProject("p", "/out"),
    answers: {
      ...emptyProject,
      export_project: fail("Permission denied (os error 13)"),
    },
    status: { text: "Permission denied (os error 13)", ok: false },
    lastExport: null,
  },
  {
    name: "no active project",
    run: () => exportProject(null, "/out"),
    answers: emptyProject,
    status: { text: "Select a project first", ok: false },
    lastExport: null,
  },
  {
    name: "a re-export",
    run: () => reexportProject("p", "/last"),
    answers: emptyProject,
    status: { text: "Exported to: /out/My Game", ok: true },
    lastExport: "/last",
  },
  {
    name: "an import whose project is listed",
    run: () => importProject(),
    answers: {
      ...emptyProject,
      "plugin:dialog|open": "/in",
      import_project: "new",
    },
    status: {
      text: 'Imported "My Game (2)" — select it in the sidebar',
      ok: true,
    },
    lastExport: null,
  },
  {
    name: "an import that left files out",
    run: () => importProject(),
    answers: {
      ...emptyProject,
      "plugin:dialog|open": "/in",
      import_project:
        "new\nMissing, so not imported: cards/Bugs/a.md\nNot imported: 2 copies",
    },
    status: {
      text: 'Imported "My Game (2)" — select it in the sidebar',
      ok: true,
      notes: [
        "Missing, so not imported: cards/Bugs/a.md",
        "Not imported: 2 copies",
      ],
    },
    lastExport: null,
  },
  {
    name: "an import whose project is not listed",
    run: () => importProject(),
    answers: {
      ...emptyProject,
      "plugin:dialog|open": "/in",
      import_project: "gone",
    },
    status: { text: "Project imported successfully", ok: true },
    lastExport: null,
  },
  {
    name: "a failing import",
    run: () => importProject(),
    answers: {
      "plugin:dialog|open": "/in",
      import_project: fail(
        "Not a valid Wirevane export: _project.json not found",
      ),
    },
    status: {
      text: "Not a valid Wirevane export: _project.json not found",
      ok: false,
    },
    lastExport: null,
  },
  {
    name: "a failing project list after the import",
    run: () => importProject(),
    answers: {
      "plugin:dialog|open": "/in",
      import_project: "new",
      list_projects: fail("database is locked"),
    },
    status: { text: "database is locked", ok: false },
    lastExport: null,
  },
])("$name", async (c) => {
  answers = c.answers;
  await c.run();
  const s = useAppStore.getState();
  expect(s.exportStatus).toEqual(c.status);
  expect(readStored("wv_last_export_p")).toBe(c.lastExport);
  expect([s.busyExport, s.busyReexport, s.busyImport]).toEqual([
    false,
    false,
    false,
  ]);
  expect(s.exportProgress).toBeNull();
});

test("the export sends the base folder and whether to overwrite", async () => {
  answers = emptyProject;
  await exportProject("p", "/out");
  await reexportProject("p", "/out");
  expect(sent("export_project")).toEqual([
    { projectId: "p", exportDir: "/out", overwrite: false },
    { projectId: "p", exportDir: "/out", overwrite: true },
  ]);
});

test("a successful import selects the new project", async () => {
  answers = {
    ...emptyProject,
    "plugin:dialog|open": "/in",
    import_project: "new",
  };
  await importProject();
  expect(sent("import_project")).toEqual([{ importDir: "/in" }]);
  expect(useAppStore.getState().activeProjectId).toBe("new");
  expect(useAppStore.getState().projects).toEqual(emptyProject.list_projects);
});

test("work in progress is not started a second time", async () => {
  let finish = () => {};
  const held = new Promise<void>((resolve) => (finish = resolve));
  answers = {
    ...emptyProject,
    "plugin:dialog|open": "/in",
    export_project: () => held.then(() => "/out/My Game"),
    import_project: () => held.then(() => "new"),
  };
  const first = [exportProject("p", "/out"), importProject()];
  await vi.waitFor(() => expect(sent("import_project")).toHaveLength(1));
  await Promise.all([
    exportProject("p", "/out"),
    reexportProject("p", "/out"),
    importProject(),
  ]);
  finish();
  await Promise.all(first);
  expect(sent("export_project")).toHaveLength(1);
  expect(sent("import_project")).toHaveLength(1);
});

test("progress shows while the caches fill and is gone when the export runs", async () => {
  const seen: (string | null)[] = [];
  const unsubscribe = useAppStore.subscribe((s) => seen.push(s.exportProgress));
  answers = {
    ...emptyProject,
    list_blueprints: [{ id: "b" }],
    list_functions: [
      { id: "f", name: "F" },
      { id: "g", name: "G" },
    ],
    get_bgl_cache: { bgl_text: "x", pseudo_text: "y" },
    export_project: () => {
      expect(useAppStore.getState().exportProgress).toBeNull();
      return "/out/My Game";
    },
  };
  await exportProject("p", "/out");
  unsubscribe();
  // The line speaks before the first function is read.
  expect(seen.find((line) => line !== null)).toBe("Preparing 0 / 2 functions…");
  expect(seen).toContain("Preparing 1 / 2 functions…");
  expect(seen).toContain("Preparing 2 / 2 functions…");
});
