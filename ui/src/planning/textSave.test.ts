import { describe, expect, it } from "vitest";
import { runTextSave, savedRecord, type TextSave } from "./textSave";

/**
 * A store of one card whose description is `stored` (none: the card is gone), deleted once read
 * when `deletedAfterRead`.
 */
function cardStore(
  stored: string | null | undefined,
  deletedAfterRead = false,
) {
  const writes: unknown[] = [];
  const invoke = async (name: string, args: Record<string, unknown>) => {
    if (name === "list_cards") {
      const cards =
        stored === undefined ? [] : [{ id: "c1", title: "T", body: stored }];
      if (deletedAfterRead) stored = undefined;
      return cards;
    }
    if (name === "update_card") {
      if (stored === undefined) throw "Card not found: c1";
      writes.push(args);
      const { input } = args as { input: { body: string | null } };
      return { id: "c1", title: "T", body: input.body };
    }
    throw new Error(name);
  };
  const prepare = (name: string, args: Record<string, unknown>) => () =>
    invoke(name, structuredClone(args));
  return { commands: { invoke, prepare }, writes };
}

const job = (base: string, text: string): TextSave => ({
  field: "body",
  id: "c1",
  ownerId: "p1",
  base,
  text,
  card: { title: "T" },
});

describe("runTextSave", () => {
  it("writes over the text it was loaded with, and leaves the sent text out of the answer", async () => {
    const { commands, writes } = cardStore("old");
    const saved = await runTextSave(commands, job("old", "new"));
    expect(saved).toEqual({
      outcome: "saved",
      record: { id: "c1", title: "T" },
      asSent: true,
    });
    expect(writes).toEqual([{ id: "c1", input: { title: "T", body: "new" } }]);
    if (saved.outcome === "saved")
      expect(savedRecord(job("old", "new"), saved)).toMatchObject({
        body: "new",
      });
  });

  it("joins a change made elsewhere at another place, and sends only the joined text", async () => {
    const { commands, writes } = cardStore("a\nb\nc!\n");
    const saved = await runTextSave(commands, job("a\nb\nc\n", "A\nb\nc\n"));
    expect(saved).toMatchObject({
      outcome: "saved",
      asSent: false,
      record: { body: "A\nb\nc!\n" },
    });
    expect(writes).toEqual([
      { id: "c1", input: { title: "T", body: "A\nb\nc!\n" } },
    ]);
  });

  it("refuses a save over a change made elsewhere at the same place", async () => {
    const { commands, writes } = cardStore("theirs");
    expect(await runTextSave(commands, job("old", "mine"))).toEqual({
      outcome: "changed",
      theirs: "theirs",
    });
    expect(writes).toEqual([]);
  });

  it.each([
    { when: "before the read", stored: undefined, deletedAfterRead: false },
    {
      when: "between the read and the write",
      stored: "old",
      deletedAfterRead: true,
    },
  ])(
    "says a card deleted elsewhere $when is missing",
    async ({ stored, deletedAfterRead }) => {
      const { commands, writes } = cardStore(stored, deletedAfterRead);
      expect(await runTextSave(commands, job("old", "mine"))).toEqual({
        outcome: "missing",
      });
      expect(writes).toEqual([]);
    },
  );

  it("stores an emptied description as none", async () => {
    const { commands, writes } = cardStore(null);
    await runTextSave(commands, job("", ""));
    expect(writes).toEqual([{ id: "c1", input: { title: "T", body: null } }]);
  });
});
