import { beforeEach, describe, expect, test, vi } from "vitest";

const invoke = vi.fn(
  async (_name: string, _args?: Record<string, unknown>) => null,
);
vi.mock("./bridge", () => ({ invoke }));

const commands = await import("./commands");

/** What reached the bridge, as the back end would read it. */
function sent() {
  const [name, args] = invoke.mock.calls[invoke.mock.calls.length - 1];
  return { name, args: JSON.parse(JSON.stringify(args ?? {})) };
}

const snakeCase = (name: string) =>
  name.replace(/[A-Z][a-z0-9]*/g, (m) => `_${m.toLowerCase()}`);

beforeEach(() => invoke.mockClear());

test("every wrapper calls the command of its own name", async () => {
  const wrappers = Object.entries(commands).filter(
    ([name]) => name !== "isDataAsset",
  );
  for (const [name, wrapper] of wrappers) {
    await (wrapper as (...args: unknown[]) => Promise<unknown>)("x", "y", "z");
    expect(sent().name).toBe(snakeCase(name));
  }
});

describe("arguments", () => {
  const c = commands;
  test.each([
    [
      () => c.createBlueprint("p", "BP_A"),
      {
        input: { project_id: "p", name: "BP_A", bp_class: null, ue_path: null },
      },
    ],
    [
      () => c.createBlueprint("p", "BP_A", "Actor", "/Game/A"),
      {
        input: {
          project_id: "p",
          name: "BP_A",
          bp_class: "Actor",
          ue_path: "/Game/A",
        },
      },
    ],
    [
      () => c.createFunction("b", "Tick"),
      { input: { blueprint_id: "b", name: "Tick", is_event: false } },
    ],
    [() => c.searchSignatures("Print"), { query: "Print" }],
    [() => c.searchSignatures("Print", 5), { query: "Print", limit: 5 }],
    [
      () => c.applyBglToCanvas("f", [], []),
      { input: { function_id: "f", nodes: [], edges: [], bgl_text: null } },
    ],
    [
      () => c.assignBlueprintGroup("b", null),
      { blueprintId: "b", groupId: null },
    ],
    [
      () => c.moveFunction("f", "b2"),
      { functionId: "f", targetBlueprintId: "b2" },
    ],
    [
      () => c.createEdge("f", "p1", "p2"),
      { input: { function_id: "f", from_pin_id: "p1", to_pin_id: "p2" } },
    ],
    [
      () => c.cachePseudocode("f", "text"),
      { functionId: "f", pseudoText: "text" },
    ],
    [
      () => c.updateCard("c", { status: "done" }),
      { id: "c", input: { status: "done" } },
    ],
    [() => c.reorderCards(["a", "b"]), { orderedIds: ["a", "b"] }],
    [() => c.parseCppImpl([], "body"), { headerMethods: [], content: "body" }],
    [
      () => c.autoExportFunction("f", "/out"),
      { functionId: "f", exportDir: "/out" },
    ],
    [() => c.saveServerConfig(8000), { serverPort: 8000 }],
  ])("%#", async (call, args) => {
    await call();
    expect(sent().args).toEqual(args);
  });
});

test.each([
  [{ asset_type: "DataTable" }, true],
  [{ asset_type: "Enum" }, true],
  [{ asset_type: "" }, false],
  [{ asset_type: null }, false],
  [{}, false],
])("isDataAsset(%o) is %s", (bp, expected) => {
  expect(commands.isDataAsset(bp)).toBe(expected);
});
