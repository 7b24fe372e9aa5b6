import { beforeEach, describe, expect, test, vi } from "vitest";
import type { Blueprint, BpFunction } from "../types/catalog";

// Each command call waits until the test answers it, so the tests choose the order in which
// overlapping answers land.
interface Call {
  name: string;
  args: Record<string, unknown>;
  answer: (value: unknown) => void;
  fail: (error: string) => void;
}
const calls: Call[] = [];
const invoke = vi.fn(
  (name: string, args: Record<string, unknown> = {}) =>
    new Promise((answer, fail) => calls.push({ name, args, answer, fail })),
);
vi.mock("../api/bridge", () => ({ invoke, listen: vi.fn() }));

const { useAppStore } = await import("../store");
const loads = await import("./catalogLoads");
const actions = await import("./catalogActions");

const bp = (id: string) => ({ id, name: id }) as Blueprint;
const fn = (id: string, blueprintId: string) =>
  ({ id, name: id, blueprint_id: blueprintId }) as BpFunction;
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const store = () => useAppStore.getState();

function call(name: string, key?: string, value?: unknown): Call {
  const found = calls.find(
    (c) => c.name === name && (key === undefined || c.args[key] === value),
  );
  if (!found) throw new Error(`no call ${name}`);
  calls.splice(calls.indexOf(found), 1);
  return found;
}

beforeEach(() => {
  calls.length = 0;
  store().setActiveProject("p1");
});

describe("the latest request for a list wins", () => {
  test("an older Blueprint list landing last is dropped", async () => {
    const older = loads.loadBlueprints("p1");
    const newer = loads.loadBlueprints("p1");
    const [first, second] = [call("list_blueprints"), call("list_blueprints")];
    second.answer([bp("new")]);
    await newer;
    first.answer([bp("old")]);
    await older;
    expect(store().blueprints.map((b) => b.id)).toEqual(["new"]);
  });

  test("a list for a project that is no longer active is dropped", async () => {
    const load = loads.loadGroups("p1");
    store().setActiveProject("p2");
    call("list_groups").answer([{ id: "g" }]);
    await load;
    expect(store().groups).toEqual([]);
  });

  test("a whole reload keeps the entries of a Blueprint reloaded after it began", async () => {
    store().setFunctions([fn("a-old", "A"), fn("b-old", "B")]);
    const whole = loads.replaceFunctions(["A", "B"], false);
    const single = loads.mergeFunctions("B");
    const [wholeA, wholeB, singleB] = [
      call("list_functions", "blueprintId", "A"),
      call("list_functions", "blueprintId", "B"),
      call("list_functions", "blueprintId", "B"),
    ];
    singleB.answer([fn("b-newest", "B")]);
    await single;
    wholeA.answer([fn("a-new", "A")]);
    wholeB.answer([fn("b-new", "B")]);
    await whole;
    expect(store().functions.map((f) => f.id)).toEqual(["a-new", "b-newest"]);
  });

  test("a single reload that began before a whole reload is dropped", async () => {
    const single = loads.mergeFunctions("A");
    const whole = loads.replaceFunctions(["A"], false);
    const [singleCall, wholeCall] = [
      call("list_functions"),
      call("list_functions"),
    ];
    wholeCall.answer([fn("a-whole", "A")]);
    await whole;
    singleCall.answer([fn("a-single", "A")]);
    await single;
    expect(store().functions.map((f) => f.id)).toEqual(["a-whole"]);
  });

  test("a merge replaces only its own Blueprint's entries", async () => {
    store().setFunctions([fn("a1", "A"), fn("b1", "B"), fn("a2", "A")]);
    const merge = loads.mergeFunctions("A");
    call("list_functions").answer([fn("a3", "A")]);
    await merge;
    expect(store().functions.map((f) => f.id)).toEqual(["b1", "a3"]);
  });

  test("a failed load leaves the store as it was", async () => {
    store().setBlueprints([bp("kept")]);
    const load = loads.loadBlueprints("p1");
    call("list_blueprints").fail("database is locked");
    await expect(load).rejects.toBe("database is locked");
    expect(store().blueprints.map((b) => b.id)).toEqual(["kept"]);
  });
});

describe("a list's load says where it stands", () => {
  test.each([
    {
      list: "projects",
      load: () => loads.loadProjects(),
      name: "list_projects",
    },
    {
      list: "blueprints",
      load: () => loads.loadBlueprints("p1"),
      name: "list_blueprints",
    },
    {
      list: "functions",
      load: () => loads.replaceFunctions(["A"], false),
      name: "list_functions",
    },
  ] as const)(
    "$list: loading until answered, then loaded or failed with why",
    async ({ list, load, name }) => {
      const field = `${list}Load` as const;
      useAppStore.setState({ [field]: { state: "loading" } });
      const failing = load();
      call(name).fail("database is locked");
      await expect(failing).rejects.toBe("database is locked");
      expect(store()[field]).toEqual({
        state: "failed",
        why: "database is locked",
      });
      const answered = load();
      call(name).answer([]);
      await answered;
      expect(store()[field]).toEqual({ state: "loaded" });
    },
  );

  test("a failure of a load that would not have landed marks nothing", async () => {
    const older = loads.loadBlueprints("p1");
    const newer = loads.loadBlueprints("p1");
    const [first, second] = [call("list_blueprints"), call("list_blueprints")];
    second.answer([bp("new")]);
    await newer;
    first.fail("database is locked");
    await expect(older).rejects.toBe("database is locked");
    expect(store().blueprintsLoad).toEqual({ state: "loaded" });
  });

  test("a project's lists are loading again once another project is made active", () => {
    store().setBlueprints([]);
    store().setFunctions([]);
    store().setActiveProject("p2");
    expect(store().blueprintsLoad).toEqual({ state: "loading" });
    expect(store().functionsLoad).toEqual({ state: "loading" });
  });
});

describe("deleting a Blueprint", () => {
  test.each([
    { open: "a1", closes: true },
    { open: "b1", closes: false },
  ])(
    "with $open open keeps the other Blueprints' functions; closes it: $closes",
    async ({ open, closes }) => {
      store().setBlueprints([bp("A"), bp("B")]);
      store().setFunctions([fn("a1", "A"), fn("b1", "B"), fn("b2", "B")]);
      store().setActiveBlueprint(open === "a1" ? "A" : "B");
      store().setActiveFunction(open);
      const done = actions.deleteTarget({
        kind: "blueprint",
        id: "A",
        name: "A",
      });
      call("delete_blueprint", "id", "A").answer(null);
      await flush();
      call("list_blueprints").answer([bp("B")]);
      await done;
      expect(store().functions.map((f) => f.id)).toEqual(["b1", "b2"]);
      expect(store().activeFunctionId).toBe(closes ? null : open);
      expect(store().activeBlueprintId).toBe(closes ? null : "B");
      expect(store().blueprints.map((b) => b.id)).toEqual(["B"]);
    },
  );
});
