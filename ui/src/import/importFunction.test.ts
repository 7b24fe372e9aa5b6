import { beforeEach, expect, test, vi } from "vitest";

// Names that already exist in the Blueprint; create_function refuses them as the database does.
let taken = new Set<string>();
let applyError: string | null = null;
const invoke = vi.fn(
  async (name: string, args: Record<string, unknown> = {}) => {
    const input = args.input as Record<string, unknown> | undefined;
    switch (name) {
      case "create_function": {
        const fnName = String(input?.name);
        if (taken.has(fnName))
          throw "UNIQUE constraint failed: functions.blueprint_id, functions.name";
        taken.add(fnName);
        return { id: `id-${fnName}`, name: fnName, blueprint_id: "bp" };
      }
      case "apply_bgl_to_canvas":
        if (applyError) throw applyError;
        return null;
      case "delete_function":
        return null;
      default:
        throw `unexpected ${name}`;
    }
  },
);
vi.mock("../api/bridge", () => ({
  invoke,
  listen: vi.fn(),
  insideProgramWindow: () => true,
}));
const triggerAutoExport = vi.fn();
vi.mock("../export/autoExport", () => ({ triggerAutoExport }));

const { importFunction, NO_NODES_MESSAGE } = await import("./importFunction");

const BGL = '# BGL v2.0\n[Entry_1] FEntry "Jump"\n  out exec "then"';
const sent = (name: string) =>
  invoke.mock.calls.filter(([n]) => n === name).map(([, args]) => args);

beforeEach(() => {
  invoke.mockClear();
  triggerAutoExport.mockClear();
  taken = new Set();
  applyError = null;
});

test.each<{ name: string; existing: string[]; created: string | null }>([
  { name: "a free name is used as typed", existing: ["Run"], created: "Jump" },
  { name: "a taken name gets (2)", existing: ["Jump"], created: "Jump (2)" },
  {
    name: "with Jump and Jump (2) taken the function is Jump (3)",
    existing: ["Jump", "Jump (2)"],
    created: "Jump (3)",
  },
  {
    name: "the tenth attempt is the last",
    existing: [
      "Jump",
      ...Array.from({ length: 8 }, (_, i) => `Jump (${i + 2})`),
    ],
    created: "Jump (10)",
  },
  {
    name: "ten taken names end the import with the clash",
    existing: [
      "Jump",
      ...Array.from({ length: 9 }, (_, i) => `Jump (${i + 2})`),
    ],
    created: null,
  },
])("$name", async ({ existing, created }) => {
  taken = new Set(existing);
  const run = importFunction("bp", "Jump", BGL);
  if (created === null) {
    await expect(run).rejects.toContain("UNIQUE");
    expect(sent("create_function")).toHaveLength(10);
    expect(sent("apply_bgl_to_canvas")).toEqual([]);
  } else {
    expect((await run).fn.name).toBe(created);
  }
});

test("any other create error ends the import at once", async () => {
  invoke.mockImplementationOnce(async () => {
    throw "FOREIGN KEY constraint failed";
  });
  await expect(importFunction("bp", "Jump", BGL)).rejects.toBe(
    "FOREIGN KEY constraint failed",
  );
  expect(sent("create_function")).toHaveLength(1);
});

test.each<[string, string]>([
  ["unknown text", "hello"],
  ["a BGL text without nodes", "# BGL v2.0\n\n# (no nodes — graph is empty)"],
])("%s writes nothing", async (_, text) => {
  await expect(importFunction("bp", "Jump", text)).rejects.toBe(
    NO_NODES_MESSAGE,
  );
  expect(invoke).not.toHaveBeenCalled();
  expect(triggerAutoExport).not.toHaveBeenCalled();
});

test("clipboard text without nodes writes nothing and names what it holds", async () => {
  await expect(
    importFunction(
      "bp",
      "Jump",
      "Begin Object Class=/Script/Engine.Actor\nEnd Object",
    ),
  ).rejects.toBe(
    `${NO_NODES_MESSAGE}\n1 node not read: Begin Object Class=/Script/Engine.Actor`,
  );
  expect(invoke).not.toHaveBeenCalled();
  expect(triggerAutoExport).not.toHaveBeenCalled();
});

test("a clipboard import names the nodes it left out and where the text was cut", async () => {
  const text = [
    'Begin Object Class=/Script/UnrealEd.EdGraphNode_Comment Name="EdGraphNode_Comment_0"',
    '   NodeComment="Setup"',
    "End Object",
    'Begin Object Class=/Script/BlueprintGraph.K2Node_Knot Name="K2Node_Knot_0"',
    "   NodePosX=16",
  ].join("\n");
  const done = await importFunction("bp", "Jump", text);
  expect(done.nodeCount).toBe(1);
  expect(done.note).toBe(
    [
      '1 node not read: comment box "Setup"',
      "the text ends inside a node: K2Node_Knot_0 lacks what followed the cut",
    ].join("\n"),
  );
  const [args] = sent("apply_bgl_to_canvas");
  expect(String((args?.input as { bgl_text: string }).bgl_text)).toContain(
    '# (1 node not read: comment box "Setup")',
  );
});

test.each<{ name: string; text: string; named: string[] }>([
  {
    name: "node lines it cannot read are named, and the pins under them",
    text: '# BGL v2.0\n[Op_1] Op @ 0,0\n  in exec "execute"\n[Add_1] Op "Add" at 1,2',
    named: [
      "3 lines not read, so their wires are not on the canvas:",
      "line 2: [Op_1] Op @ 0,0",
      'line 3: in exec "execute"',
      'line 4: [Add_1] Op "Add" at 1,2',
    ],
  },
  {
    name: "a megabyte line is named by its start",
    text: "# BGL v2.0\n[" + "[".repeat(1_000_000),
    named: [
      "1 line not read, so their wires are not on the canvas:",
      `line 2: ${"[".repeat(200)}…`,
    ],
  },
])("BGL without a node it can read: $name", async ({ text, named }) => {
  await expect(importFunction("bp", "Jump", text)).rejects.toBe(
    [NO_NODES_MESSAGE, ...named].join("\n"),
  );
  expect(invoke).not.toHaveBeenCalled();
});

test("a stored import sends the graph with its text and starts the automatic export", async () => {
  const done = await importFunction("bp", "Jump", BGL);
  expect(done.nodeCount).toBe(1);
  const [args] = sent("apply_bgl_to_canvas");
  expect(args?.input).toMatchObject({ function_id: "id-Jump", bgl_text: BGL });
  expect(triggerAutoExport).toHaveBeenCalledWith(
    "id-Jump",
    expect.any(Function),
  );
});

test("a failed apply removes the new function and reports the apply's error", async () => {
  applyError = "CHECK constraint failed: direction";
  await expect(importFunction("bp", "Jump", BGL)).rejects.toBe(applyError);
  expect(sent("delete_function")).toEqual([{ id: "id-Jump" }]);
  expect(triggerAutoExport).not.toHaveBeenCalled();
});
