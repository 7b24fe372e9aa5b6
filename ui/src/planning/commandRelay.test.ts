import { afterEach, describe, expect, it, vi } from "vitest";
import { runTextSave, type TextSave } from "./textSave";

/**
 * The program's window with a store of one card whose description is `stored` (undefined: the
 * card is gone; `deletedAfterRead`: gone by the time it is written); its bridge answers JSON
 * text as the window does, and refuses with plain text.
 */
function windowStore(stored: string | undefined, deletedAfterRead = false) {
  const received: [string, string][] = [];
  const invoke = vi.fn(async (name: string, argsJson: string) => {
    received.push([name, argsJson]);
    if (name === "list_cards")
      return JSON.stringify(
        stored === undefined ? [] : [{ id: "c1", title: "T", body: stored }],
      );
    if (name === "update_card") {
      if (stored === undefined || deletedAfterRead) throw "Card not found: c1";
      const { id, input } = JSON.parse(argsJson);
      return JSON.stringify({ id, ...input });
    }
    throw `unknown command: ${name}`;
  });
  vi.stubGlobal("window", {
    location: { hash: "" },
    __wirevane: { invoke, subscribe: () => {} },
  });
  return received;
}

/**
 * The worker's commands made through the page, each message cloned and delivered in a later
 * task as between threads; `fromPage` holds the page's messages.
 */
async function workerCommands() {
  vi.resetModules();
  const { pageRelay, relayedCommands } = await import("./commandRelay");
  const fromPage: object[] = [];
  const across =
    <T extends object>(to: (message: T) => unknown) =>
    (message: T) => {
      const copy = structuredClone(message);
      setTimeout(() => to(copy), 0);
    };
  const worker = relayedCommands(across((call) => page(call)));
  const page = pageRelay((message) => {
    fromPage.push(message);
    across(worker.received)(message);
  });
  return { commands: worker.commands, fromPage };
}

const job = (base: string, text: string): TextSave => ({
  field: "body",
  id: "c1",
  ownerId: "p1",
  base,
  text,
  card: { title: "T" },
});

describe("a save made by the worker through the window's page", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("hands the page the worker's JSON text and reads the answer's", async () => {
    const received = windowStore("old");
    const { commands } = await workerCommands();
    const saved = await runTextSave(commands, job("old", "new"));
    expect(saved).toEqual({
      outcome: "saved",
      record: { id: "c1", title: "T" },
      asSent: true,
    });
    expect(received).toEqual([
      ["list_cards", '{"projectId":"p1"}'],
      ["update_card", '{"id":"c1","input":{"title":"T","body":"new"}}'],
    ]);
  });

  it.each([
    {
      what: "refuses a change made elsewhere at the same place",
      stored: "theirs",
      edit: ["old", "mine"],
      outcome: { outcome: "changed", theirs: "theirs" },
    },
    {
      what: "joins a change made elsewhere at another place",
      stored: "a\nb\nc!\n",
      edit: ["a\nb\nc\n", "A\nb\nc\n"],
      outcome: {
        outcome: "saved",
        asSent: false,
        record: { id: "c1", title: "T", body: "A\nb\nc!\n" },
      },
    },
    {
      what: "says a card deleted elsewhere is missing",
      stored: undefined,
      edit: ["old", "new"],
      outcome: { outcome: "missing" },
    },
    {
      what: "says a card deleted between the read and the write is missing",
      stored: "old",
      deletedAfterRead: true,
      edit: ["old", "new"],
      outcome: { outcome: "missing" },
    },
  ])("$what", async ({ stored, deletedAfterRead, edit, outcome }) => {
    windowStore(stored, deletedAfterRead);
    const [base, text] = edit;
    const { commands } = await workerCommands();
    expect(await runTextSave(commands, job(base, text))).toEqual(outcome);
  });

  it("passes answers of megabytes to the worker in pieces", async () => {
    // A character of two units split between the first two pieces of the write's answer.
    const before = '{"id":"c1","title":"T","body":"'.length;
    const text = `${"a".repeat((1 << 20) - before - 1)}😀${"b\n".repeat(700_000)}`;
    const received = windowStore(text);
    const { commands, fromPage } = await workerCommands();
    const saved = await runTextSave(commands, job(text, `${text}!`));
    expect(saved).toMatchObject({ outcome: "saved", asSent: true });
    expect(received[1][1]).toBe(
      JSON.stringify({ id: "c1", input: { title: "T", body: `${text}!` } }),
    );
    const longest = Math.max(
      ...fromPage.map((message) =>
        Math.max(
          ...Object.values(message).map((v) =>
            typeof v === "string" ? v.length : 0,
          ),
        ),
      ),
    );
    expect(longest).toBeLessThanOrEqual(1 << 20);
  });
});
