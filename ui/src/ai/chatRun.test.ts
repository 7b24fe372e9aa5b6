import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ResolvedNode } from "../types/graph";
import {
  readIntent,
  runChat,
  type ChatContent,
  type ChatEntry,
  type ChatSink,
} from "./chatRun";
import { designerPrompt, INTENT_PROMPT, PLAIN_SYSTEM_PROMPT } from "./prompts";

const mocks = vi.hoisted(() => ({
  resolveNodes: vi.fn(),
  loadProviderKey: vi.fn(),
  settings: { provider: "Claude", model: "m-1", ollamaUrl: "http://o" },
}));
vi.mock("../api", () => ({ resolveNodes: mocks.resolveNodes }));
vi.mock("./settings", () => ({
  loadAiSettings: () => ({ ...mocks.settings }),
  loadProviderKey: mocks.loadProviderKey,
}));

describe("designerPrompt", () => {
  it("writes one line per resolved node, found or not", () => {
    const resolved: ResolvedNode[] = [
      {
        name: "PrintString",
        found: true,
        node_type: "F",
        is_pure: false,
        pins: [
          { name: "execute", direction: "input", pin_type: "exec" },
          { name: "then", direction: "output", pin_type: "exec" },
          { name: "In String", direction: "input", pin_type: "string" },
        ],
      },
      { name: "Add", found: true, node_type: "Op", is_pure: true, pins: [] },
      { name: "Nope", found: false, node_type: "", is_pure: false, pins: [] },
    ];
    const lines = designerPrompt(resolved, "Heal").split("\n");
    expect(lines.slice(0, 7)).toEqual([
      "You are a Blueprint function designer for Unreal Engine 5.",
      'Create the function "Heal" using BGL v2.0.',
      "",
      "RESOLVED NODE SIGNATURES (use EXACTLY these pin names):",
      'PrintString (impure): in exec "execute", out exec "then", in string "In String"',
      "Add (pure): ",
      "Nope: [NOT FOUND — use your best judgment for pin names]",
    ]);
    expect(lines[7]).toBe("");
    expect(lines[8]).toBe("BGL v2.0 rules:");
    expect(lines).toHaveLength(4 + 3 + 1 + 16 + 1 + 1);
    expect(lines.at(-1)).toMatch(/^Output ONLY the BGL block\./);
  });
});

describe("readIntent", () => {
  const cases: {
    answer: string;
    intent?: unknown;
    nodes?: string[];
    throws?: boolean;
  }[] = [
    { answer: '{"intent": "question"}', intent: "question", nodes: [] },
    {
      answer: 'Sure: {"intent":"generate","nodes":["Print", 3, "Add"]} ok',
      intent: "generate",
      nodes: ["Print", "Add"],
    },
    { answer: '{"nodes":["Print"]}', intent: "generate", nodes: ["Print"] },
    { answer: "no braces at all", intent: "generate", nodes: [] },
    { answer: "{not json}", throws: true },
  ];
  it.each(cases)("$answer", ({ answer, intent, nodes, throws }) => {
    if (throws) expect(() => readIntent(answer)).toThrow(SyntaxError);
    else expect(readIntent(answer)).toEqual({ intent, nodes });
  });
});

/** A message list as the panel keeps it. */
function listSink(): ChatSink & { list: ChatEntry[] } {
  const list: ChatEntry[] = [];
  let next = 0;
  return {
    list,
    append: (content: ChatContent) => {
      list.push({ id: ++next, ...content });
      return next;
    },
    replace: (id: number, content: ChatContent) => {
      const at = list.findIndex((m) => m.id === id);
      list[at] = { id, ...content };
    },
  };
}

interface Call {
  system: string;
  content: string;
}

/** Answers each provider call with the next reply; a function reply may wait. */
function provider(replies: (string | ((call: Call) => Promise<Response>))[]) {
  const calls: Call[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (_url: string, init: RequestInit) => {
      const body = JSON.parse(String(init.body));
      const call = { system: body.system, content: body.messages[0].content };
      calls.push(call);
      const reply = replies.shift();
      if (typeof reply === "function") return reply(call);
      return new Response(JSON.stringify({ content: [{ text: reply ?? "" }] }));
    }),
  );
  return calls;
}

const texts = (list: ChatEntry[]) =>
  list.map((m) => `${m.role}: ${m.text}${m.loading ? " (loading)" : ""}`);

beforeEach(() => {
  mocks.loadProviderKey.mockResolvedValue("sk-1");
  mocks.settings.provider = "Claude";
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

describe("runChat", () => {
  it.each([null, ""])("stops at the key hint when the key is %j", async (k) => {
    mocks.loadProviderKey.mockResolvedValue(k);
    const calls = provider([]);
    const sink = listSink();
    await runChat("hi", null, sink);
    expect(texts(sink.list)).toEqual([
      "system: ⚙ Set your Claude API key in Settings → AI first.",
    ]);
    expect(calls).toEqual([]);
  });

  it("asks Ollama without loading a key", async () => {
    mocks.settings.provider = "Ollama";
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response('{"message":{"content":"hello"}}')),
    );
    const sink = listSink();
    await runChat("hi", null, sink);
    expect(mocks.loadProviderKey).not.toHaveBeenCalled();
    expect(sink.list).toEqual([
      { id: 1, role: "ai", text: "hello", model: "m-1" },
    ]);
  });

  const flows: {
    name: string;
    context: string | null;
    replies: string[];
    resolved?: ResolvedNode[];
    calls: Call[];
    last: Partial<ChatEntry>;
  }[] = [
    {
      name: "a question about the attached function carries its text",
      context: '# BGL v2.0\n[A_1] F "A"',
      replies: ['{"intent": "question"}', "It prints."],
      calls: [
        { system: INTENT_PROMPT, content: "explain" },
        {
          system: `${PLAIN_SYSTEM_PROMPT}\n\nFunction "Heal":\n# BGL v2.0\n[A_1] F "A"`,
          content: "explain",
        },
      ],
      last: { role: "ai", text: "It prints.", model: "m-1" },
    },
    {
      name: "a function without cached text is named only",
      context: null,
      replies: ["generate, no braces", "Nothing yet."],
      calls: [
        { system: INTENT_PROMPT, content: "explain" },
        {
          system: `${PLAIN_SYSTEM_PROMPT}\n\nFunction name: "Heal" (no graph content available yet)`,
          content: "explain",
        },
      ],
      last: { role: "ai", text: "Nothing yet." },
    },
    {
      name: "a request for logic resolves its nodes and keeps the answer's BGL",
      context: null,
      replies: [
        '{"intent":"generate","nodes":["Print"]}',
        'Done:\n```\n# BGL v2.0\n[P_1] F "Print"\n```',
      ],
      resolved: [
        {
          name: "Print",
          found: true,
          node_type: "F",
          is_pure: false,
          pins: [],
        },
      ],
      calls: [
        { system: INTENT_PROMPT, content: "explain" },
        {
          system: designerPrompt(
            [
              {
                name: "Print",
                found: true,
                node_type: "F",
                is_pure: false,
                pins: [],
              },
            ],
            "Heal",
          ),
          content: "explain\n\nFunction name: Heal",
        },
      ],
      last: {
        role: "ai",
        text: '# BGL v2.0\n[P_1] F "Print"',
        bgl: '# BGL v2.0\n[P_1] F "Print"',
        model: "m-1",
      },
    },
    {
      name: "an answer without the header is kept whole as BGL",
      context: null,
      replies: ['{"intent":"generate","nodes":["Print"]}', "  no header  "],
      resolved: [],
      calls: [],
      last: { text: "no header", bgl: "no header" },
    },
  ];
  it.each(flows)(
    "$name",
    async ({ context, replies, resolved, calls, last }) => {
      mocks.resolveNodes.mockResolvedValue(resolved ?? []);
      const seen = provider(replies);
      const sink = listSink();
      await runChat("explain", { name: "Heal", context }, sink);
      if (calls.length > 0) expect(seen).toEqual(calls);
      expect(sink.list).toHaveLength(1);
      expect(sink.list[0]).toMatchObject(last);
      expect(sink.list[0].loading).toBeUndefined();
    },
  );

  const failures: {
    name: string;
    replies: string[];
    resolveError?: string;
    text: string;
  }[] = [
    {
      name: "phase 1 braces that hold no JSON",
      replies: ["{oops}"],
      text: "Error in Phase 1: SyntaxError",
    },
    {
      name: "resolving fails",
      replies: ['{"nodes":["X"]}'],
      resolveError: "database is locked",
      text: "Resolve error: database is locked",
    },
  ];
  it.each(failures)("$name", async ({ replies, resolveError, text }) => {
    mocks.resolveNodes.mockRejectedValue(resolveError);
    provider(replies);
    const sink = listSink();
    await runChat("make it", { name: "Heal", context: null }, sink);
    expect(sink.list).toHaveLength(1);
    expect(sink.list[0].text.startsWith(text)).toBe(true);
  });

  it("shows a refused call as an error", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("bad key", { status: 401 })),
    );
    const sink = listSink();
    await runChat("hi", null, sink);
    expect(texts(sink.list)).toEqual([
      "ai: Error: Error: Claude API 401: bad key",
    ]);
  });

  it("keeps overlapping runs in their own messages", async () => {
    let releaseFirst: () => void = () => {};
    const firstHeld = new Promise<void>((r) => (releaseFirst = r));
    provider([
      async () => {
        await firstHeld;
        return new Response('{"content":[{"text":"first answer"}]}');
      },
      "second answer",
    ]);
    const sink = listSink();
    sink.append({ role: "user", text: "one" });
    const first = runChat("one", null, sink);
    await vi.waitFor(() => expect(sink.list).toHaveLength(2));
    sink.append({ role: "user", text: "two" });
    await runChat("two", null, sink);
    releaseFirst();
    await first;
    expect(texts(sink.list)).toEqual([
      "user: one",
      "ai: first answer",
      "user: two",
      "ai: second answer",
    ]);
  });
});
