import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import {
  runTextSave,
  savedRecord,
  textHash,
  type SaveOutcome,
  type TextSave,
} from "./textSave";

interface Write {
  body: string | null;
  baseHash: string;
}

type Stored = string | null | undefined;

/**
 * A store of one card whose description is `initial` (undefined: the card is gone), answering as
 * the back end does: a write names the hash of the text it was made over and is refused while
 * another is stored. `meanwhile` runs before each command, as another page's save would.
 */
function cardStore(
  initial: Stored,
  meanwhile: (stored: Stored, command: string) => Stored = (s) => s,
  failure?: string,
) {
  let stored = initial;
  const writes: Write[] = [];
  const invoke = async (name: string, args: Record<string, unknown>) => {
    stored = meanwhile(stored, name);
    if (name === "list_cards")
      return stored === undefined
        ? []
        : [{ id: "c1", title: "T", body: stored }];
    if (name === "update_card") {
      if (failure) throw failure;
      if (stored === undefined) throw "Card not found: Query returned no rows";
      const { input, baseHashes } = args as {
        input: { title: string; body: string | null };
        baseHashes: { body: string };
      };
      writes.push({ body: input.body, baseHash: baseHashes.body });
      if ((await textHash(stored ?? "")) !== baseHashes.body)
        throw "Text changed: body";
      stored = input.body;
      return { id: "c1", title: input.title, body: stored };
    }
    throw new Error(name);
  };
  const prepare = (name: string, args: Record<string, unknown>) => () =>
    invoke(name, structuredClone(args));
  return { commands: { invoke, prepare }, writes, stored: () => stored };
}

const job = (base: string, text: string): TextSave => ({
  field: "body",
  id: "c1",
  ownerId: "p1",
  base,
  text,
  card: { title: "T" },
});

// Another page's saves: before each write of this one, or a write and then a delete.
const appendLine = (s: Stored, command: string) =>
  command === "update_card" ? `${s}\nmore` : s;
const changedThenDeleted = (s: Stored, command: string) =>
  command === "update_card" ? `${s}!` : undefined;

describe("textHash", () => {
  it.each(["", "abc", "é 😀 שלום\r\n"])(
    "is the lower-case hex SHA-256 of the UTF-8 of %j, as the store computes it",
    async (text) => {
      expect(await textHash(text)).toBe(
        createHash("sha256").update(text, "utf8").digest("hex"),
      );
    },
  );
});

describe("runTextSave", () => {
  it.each<{
    name: string;
    stored: Stored;
    base: string;
    text: string;
    meanwhile?: (s: Stored, command: string) => Stored;
    failure?: string;
    outcome: SaveOutcome;
    after: Stored;
    writes: (string | null)[];
  }>([
    {
      name: "writes over the text it was loaded with, leaving the sent text out of the answer",
      stored: "old",
      base: "old",
      text: "new",
      outcome: {
        outcome: "saved",
        record: { id: "c1", title: "T" },
        asSent: true,
      },
      after: "new",
      writes: ["new"],
    },
    {
      name: "joins a change stored elsewhere at another place and writes the joined text over it",
      stored: "a\nb\nc!\n",
      base: "a\nb\nc\n",
      text: "A\nb\nc\n",
      outcome: {
        outcome: "saved",
        record: { id: "c1", title: "T", body: "A\nb\nc!\n" },
        asSent: false,
      },
      after: "A\nb\nc!\n",
      writes: ["A\nb\nc\n", "A\nb\nc!\n"],
    },
    {
      name: "joins a change stored elsewhere between its write and the store's check",
      stored: "a\nb\nc",
      base: "a\nb\nc",
      text: "A\nb\nc",
      meanwhile: (s, command) =>
        command === "update_card" && s === "a\nb\nc" ? "a\nb\nc!" : s,
      outcome: {
        outcome: "saved",
        record: { id: "c1", title: "T", body: "A\nb\nc!" },
        asSent: false,
      },
      after: "A\nb\nc!",
      writes: ["A\nb\nc", "A\nb\nc!"],
    },
    {
      name: "is refused over a change stored elsewhere at the same place, and writes nothing",
      stored: "theirs",
      base: "old",
      text: "mine",
      outcome: { outcome: "changed", theirs: "theirs" },
      after: "theirs",
      writes: ["mine"],
    },
    {
      name: "leaves a text that keeps changing elsewhere to the user",
      stored: "a\nb",
      base: "a\nb",
      text: "A\nb",
      meanwhile: appendLine,
      outcome: { outcome: "changed", theirs: "a\nb\nmore\nmore\nmore" },
      after: "a\nb\nmore\nmore\nmore",
      writes: ["A\nb", "A\nb\nmore", "A\nb\nmore\nmore"],
    },
    {
      name: "says a card deleted before the save is missing",
      stored: undefined,
      base: "old",
      text: "mine",
      outcome: { outcome: "missing" },
      after: undefined,
      writes: [],
    },
    {
      name: "says a card deleted after a refused write is missing",
      stored: "a\nb",
      base: "a\nb",
      text: "A\nb",
      meanwhile: changedThenDeleted,
      outcome: { outcome: "missing" },
      after: undefined,
      writes: ["A\nb"],
    },
    {
      name: "stores an emptied description as none, over none",
      stored: null,
      base: "",
      text: "",
      outcome: {
        outcome: "saved",
        record: { id: "c1", title: "T" },
        asSent: true,
      },
      after: null,
      writes: [null],
    },
    {
      name: "answers another failure as it came, trying no more",
      stored: "old",
      base: "old",
      text: "new",
      failure: "disk I/O error",
      outcome: { outcome: "failed", error: "disk I/O error" },
      after: "old",
      writes: [],
    },
  ])("$name", async (c) => {
    const store = cardStore(c.stored, c.meanwhile, c.failure);
    expect(await runTextSave(store.commands, job(c.base, c.text))).toEqual(
      c.outcome,
    );
    expect(store.stored()).toEqual(c.after);
    expect(store.writes.map((w) => w.body)).toEqual(c.writes);
  });

  it("names the text each write was made over by its hash", async () => {
    const store = cardStore("a\nb\nc!");
    await runTextSave(store.commands, job("a\nb\nc", "A\nb\nc"));
    expect(store.writes.map((w) => w.baseHash)).toEqual([
      await textHash("a\nb\nc"),
      await textHash("a\nb\nc!"),
    ]);
  });

  it("puts the sent text back into the record the answer left it out of", async () => {
    const store = cardStore("old");
    const saved = await runTextSave(store.commands, job("old", "new"));
    expect(
      saved.outcome === "saved" && savedRecord(job("old", "new"), saved),
    ).toEqual({
      id: "c1",
      title: "T",
      body: "new",
    });
  });
});
