import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

const TOKEN = "ab".repeat(32);

// The browser host's answer, marked as its own.
const marked = (body?: BodyInit | null, init: ResponseInit = {}) =>
  new Response(body, {
    ...init,
    headers: { "X-Wirevane": "1", ...init.headers },
  });

async function freshBridge() {
  vi.resetModules();
  return import("./bridge");
}

describe("browser transport", () => {
  beforeEach(() => {
    vi.stubGlobal("window", { location: { hash: `#token=${TOKEN}` } });
  });
  afterEach(() => vi.unstubAllGlobals());

  test.each([
    { status: 200, body: '{"id":"p1"}', resolves: { id: "p1" } },
    { status: 200, body: "null", resolves: null },
    {
      status: 400,
      body: '"UNIQUE constraint failed: projects.directory"',
      rejects: "UNIQUE constraint failed: projects.directory",
    },
    { status: 401, body: "", rejects: "401 Unauthorized" },
  ])("status $status", async ({ status, body, resolves, rejects }) => {
    const fetchMock = vi.fn(async () =>
      marked(body, {
        status,
        statusText: status === 401 ? "Unauthorized" : "",
      }),
    );
    vi.stubGlobal("fetch", fetchMock);
    const { invoke, invokeUnparsed } = await freshBridge();
    const call = invoke("create_project", {
      input: { name: "a b", directory: "a b" },
    });
    if (rejects !== undefined) await expect(call).rejects.toBe(rejects);
    else await expect(call).resolves.toEqual(resolves);

    const [url, init] = fetchMock.mock.calls[0] as unknown as [
      string,
      RequestInit,
    ];
    expect(url).toBe("/ipc/create_project");
    expect((init.headers as Record<string, string>).Authorization).toBe(
      `Bearer ${TOKEN}`,
    );
    expect(JSON.parse(init.body as string)).toEqual({
      input: { name: "a b", directory: "a b" },
    });

    // The unread answer is the same JSON, left as bytes; refusals are the same texts.
    const unread = invokeUnparsed("get_function_graph", { functionId: "f" });
    if (rejects !== undefined) await expect(unread).rejects.toBe(rejects);
    else {
      const bytes = (await unread) as ArrayBuffer;
      expect(JSON.parse(new TextDecoder().decode(bytes))).toEqual(resolves);
    }
  });

  test.each([
    { status: 401, refused: 1 },
    { status: 400, refused: 0 },
    { status: 500, refused: 0 },
  ])(
    "a refused token, and only that, tells the page its address is out of date: $status",
    async ({ status, refused }) => {
      vi.stubGlobal(
        "fetch",
        vi.fn(async () => marked('"no"', { status })),
      );
      const { invoke, onAddressRefused } = await freshBridge();
      const seen = vi.fn();
      onAddressRefused(seen);
      await expect(invoke("list_projects")).rejects.toBeDefined();
      expect(seen).toHaveBeenCalledTimes(refused);
    },
  );

  test("a call refused after a new address was taken up says nothing of the new one", async () => {
    const answers: ((response: Response) => void)[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(() => new Promise<Response>((resolve) => answers.push(resolve))),
    );
    const { invoke, onAddressRefused, passOnRefusal, takeUpAddress } =
      await freshBridge();
    const seen = vi.fn();
    onAddressRefused(seen);
    const late = invoke("list_projects");
    await vi.waitFor(() => expect(answers).toHaveLength(1));
    const next = "cd".repeat(32);
    window.location.hash = `#token=${next}`;
    expect(takeUpAddress()).toBe(true);
    answers[0](marked("", { status: 401, statusText: "Unauthorized" }));
    await expect(late).rejects.toBe("401 Unauthorized");
    // A worker's call made with the earlier token is answered late too.
    passOnRefusal("401 Unauthorized", TOKEN);
    expect(seen).not.toHaveBeenCalled();
    passOnRefusal("401 Unauthorized", next);
    expect(seen).toHaveBeenCalledOnce();
  });

  test("a call that gets no answer at all says the program cannot be reached, until one is answered", async () => {
    vi.stubGlobal("location", { host: "127.0.0.1:4321" });
    const fetchMock = vi.fn(async (): Promise<Response> => {
      throw new TypeError("Failed to fetch");
    });
    vi.stubGlobal("fetch", fetchMock);
    const { invoke, onReachability } = await freshBridge();
    const seen: (string | null)[] = [];
    onReachability((why) => seen.push(why));
    const why =
      "Wirevane cannot be reached: no answer from 127.0.0.1:4321 (Failed to fetch)";
    await expect(invoke("list_projects")).rejects.toBe(why);
    expect(seen).toEqual([why]);

    // Any answer, a refusal too, means the program is there again.
    fetchMock.mockImplementation(async () => marked('"no"', { status: 400 }));
    await expect(invoke("list_projects")).rejects.toBe("no");
    expect(seen).toEqual([why, null]);
  });

  test.each([
    {
      name: "a status of its own",
      answer: () =>
        new Response("<h1>501</h1>", {
          status: 501,
          statusText: "Unsupported method ('POST')",
          headers: { "Content-Type": "text/html" },
        }),
      status: "501 Unsupported method ('POST')",
    },
    {
      name: "a page",
      answer: () => new Response("<html></html>", { status: 200 }),
      status: "200",
    },
    {
      name: "JSON of another shape",
      answer: () => new Response('{"ok":true}', { status: 200 }),
      status: "200",
    },
    {
      name: "a refusal",
      answer: () => new Response("", { status: 401 }),
      status: "401",
    },
  ])(
    "another program answering at the address counts as Wirevane not there: $name",
    async ({ answer, status }) => {
      vi.stubGlobal("location", { host: "127.0.0.1:4321" });
      vi.stubGlobal(
        "fetch",
        vi.fn(async () => answer()),
      );
      const { invoke, onReachability, onAddressRefused } = await freshBridge();
      const reach: (string | null)[] = [];
      onReachability((why) => reach.push(why));
      const refused = vi.fn();
      onAddressRefused(refused);
      const why = `Wirevane does not answer at 127.0.0.1:4321: another program answered there (${status})`;
      await expect(invoke("list_projects")).rejects.toBe(why);
      expect(reach).toEqual([why]);
      expect(refused).toHaveBeenCalledOnce();
    },
  );

  test("a worker given the page's key calls commands the same way", async () => {
    const fetchMock = vi.fn(async () => marked('{"id":"f"}'));
    vi.stubGlobal("fetch", fetchMock);
    const { workerCommandKey, workerCommands } = await freshBridge();
    const key = workerCommandKey();
    expect(key).toBe(TOKEN);
    await expect(
      workerCommands(key).invoke("get_function_graph", { functionId: "f" }),
    ).resolves.toEqual({ id: "f" });
    const [url, init] = fetchMock.mock.calls[0] as unknown as [
      string,
      RequestInit,
    ];
    expect(url).toBe("/ipc/get_function_graph");
    expect((init.headers as Record<string, string>).Authorization).toBe(
      `Bearer ${TOKEN}`,
    );
  });

  test("large arguments are sent gzip-compressed, small ones as they are", async () => {
    const fetchMock = vi.fn(async () => marked("null"));
    vi.stubGlobal("fetch", fetchMock);
    const { invoke } = await freshBridge();
    const large = { id: "c", input: { body: "line ✓\n".repeat(50_000) } };
    await invoke("update_card", large);
    await invoke("update_card", { id: "c" });
    const [[, packed], [, plain]] = fetchMock.mock.calls as unknown as [
      string,
      RequestInit,
    ][];
    const packedHeaders = packed.headers as Record<string, string>;
    expect(packedHeaders["Content-Encoding"]).toBe("gzip");
    const unpacked = new Blob([packed.body as ArrayBuffer])
      .stream()
      .pipeThrough(new DecompressionStream("gzip"));
    expect(JSON.parse(await new Response(unpacked).text())).toEqual(large);
    expect(plain.headers).not.toHaveProperty("Content-Encoding");
    expect(JSON.parse(plain.body as string)).toEqual({ id: "c" });
  });

  test("over the window's own scheme, large arguments go as their JSON's bytes, uncompressed", async () => {
    vi.stubGlobal("location", { protocol: "app:" });
    const fetchMock = vi.fn(async () => marked("null"));
    vi.stubGlobal("fetch", fetchMock);
    const { workerCommands } = await freshBridge();
    const large = { id: "c", input: { body: "line ✓ 😀\n".repeat(30_000) } };
    await workerCommands(TOKEN).invoke("update_card", large);
    const [, init] = fetchMock.mock.calls[0] as unknown as [
      string,
      RequestInit,
    ];
    expect(init.headers).not.toHaveProperty("Content-Encoding");
    expect(new TextDecoder().decode(init.body as Uint8Array)).toBe(
      JSON.stringify(large),
    );
  });

  test("an answer sent gzip-compressed is read inflated", async () => {
    const answer = JSON.stringify({ id: "c", body: "ö line\n".repeat(40_000) });
    const gzipped = () =>
      new Response(
        new Blob([answer]).stream().pipeThrough(new CompressionStream("gzip")),
      ).arrayBuffer();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => marked(await gzipped())),
    );
    const { invoke, invokeUnparsed } = await freshBridge();
    await expect(invoke("get_card", {})).resolves.toEqual(JSON.parse(answer));
    const bytes = (await invokeUnparsed("get_card", {})) as ArrayBuffer;
    expect(new TextDecoder().decode(bytes)).toBe(answer);
  });

  test("a prepared call is sent only when called, with the arguments as they were", async () => {
    const fetchMock = vi.fn(async () => marked('{"id":"c"}'));
    vi.stubGlobal("fetch", fetchMock);
    const { prepare } = await freshBridge();
    const input = { body: "line\n".repeat(100_000) };
    const send = prepare("update_card", { id: "c", input });
    input.body = "changed";
    prepare("update_card", { id: "c", input });
    expect(fetchMock).not.toHaveBeenCalled();
    await expect(send()).resolves.toEqual({ id: "c" });
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [, init] = fetchMock.mock.calls[0] as unknown as [
      string,
      RequestInit,
    ];
    const unpacked = new Blob([init.body as ArrayBuffer])
      .stream()
      .pipeThrough(new DecompressionStream("gzip"));
    expect(JSON.parse(await new Response(unpacked).text())).toEqual({
      id: "c",
      input: { body: "line\n".repeat(100_000) },
    });
  });

  test.each([
    { packer: "answers", body: "packed", encoding: "gzip" },
    { packer: "fails", body: '{"id":"c"}', encoding: undefined },
  ])(
    "a prepared call is packed by a worker, or where it is sent when the packer $packer",
    async ({ packer, body, encoding }) => {
      class Packer {
        onmessage: ((event: { data: unknown }) => void) | null = null;
        onerror: (() => void) | null = null;
        postMessage({ seq }: { seq: number }) {
          queueMicrotask(() =>
            packer === "fails"
              ? this.onerror?.()
              : this.onmessage?.({ data: { seq, body, encoding } }),
          );
        }
      }
      vi.stubGlobal("Worker", Packer);
      const fetchMock = vi.fn(async () => marked("null"));
      vi.stubGlobal("fetch", fetchMock);
      const { prepare } = await freshBridge();
      await prepare("update_card", { id: "c" })();
      const [, init] = fetchMock.mock.calls[0] as unknown as [
        string,
        RequestInit,
      ];
      expect(init.body).toBe(body);
      expect((init.headers as Record<string, string>)["Content-Encoding"]).toBe(
        encoding,
      );
    },
  );

  test("command names are URL-encoded", async () => {
    const fetchMock = vi.fn(async () => marked("null"));
    vi.stubGlobal("fetch", fetchMock);
    const { invoke } = await freshBridge();
    await invoke("plugin:window|minimize");
    expect((fetchMock.mock.calls[0] as unknown as [string])[0]).toBe(
      "/ipc/plugin%3Awindow%7Cminimize",
    );
  });
});

// The browser's stream of events, as far as the bridge uses it.
class FakeStream {
  static CLOSED = 2;
  static opened: FakeStream[] = [];
  readyState = 0;
  closed = false;
  listeners = new Map<string, Set<(e: { data?: string }) => void>>();
  constructor(readonly url: string) {
    FakeStream.opened.push(this);
  }
  addEventListener(event: string, cb: (e: { data?: string }) => void) {
    if (!this.listeners.has(event)) this.listeners.set(event, new Set());
    this.listeners.get(event)!.add(cb);
  }
  removeEventListener(event: string, cb: (e: { data?: string }) => void) {
    this.listeners.get(event)?.delete(cb);
  }
  emit(event: string, data?: string) {
    for (const cb of this.listeners.get(event) ?? []) cb({ data });
  }
  close() {
    this.closed = true;
  }
}

describe("the browser host's address taken up in place", () => {
  const NEW_TOKEN = "cd".repeat(32);
  const location = { hash: `#token=${TOKEN}` };
  beforeEach(() => {
    location.hash = `#token=${TOKEN}`;
    FakeStream.opened = [];
    vi.stubGlobal("window", { location });
    vi.stubGlobal("EventSource", FakeStream);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  test("a new address pasted into the tab gives its token to calls, workers and the stream of events, whose listeners stay", async () => {
    const fetchMock = vi.fn(async () => marked("[]"));
    vi.stubGlobal("fetch", fetchMock);
    const { invoke, listen, takeUpAddress, workerCommandKey } =
      await freshBridge();
    const seen: unknown[] = [];
    await listen("functions-changed", (p) => seen.push(p));
    expect(takeUpAddress()).toBe(false);

    location.hash = `#token=${NEW_TOKEN}`;
    expect(takeUpAddress()).toBe(true);
    expect(takeUpAddress()).toBe(false);
    const [old, reopened] = FakeStream.opened;
    expect(old.closed).toBe(true);
    expect(reopened.url).toBe(`/events?token=${NEW_TOKEN}`);
    reopened.emit("functions-changed", '{"id":"f"}');
    expect(seen).toEqual([{ id: "f" }]);

    await invoke("list_projects");
    const [, init] = fetchMock.mock.calls[0] as unknown as [
      string,
      RequestInit,
    ];
    expect((init.headers as Record<string, string>).Authorization).toBe(
      `Bearer ${NEW_TOKEN}`,
    );
    expect(workerCommandKey()).toBe(NEW_TOKEN);
  });

  test.each([
    { status: 200, reopened: true },
    { status: 401, reopened: false },
  ])(
    "a stream the host closed is opened again once a call is answered: $status",
    async ({ status, reopened }) => {
      vi.useFakeTimers();
      vi.stubGlobal(
        "fetch",
        vi.fn(async () => marked("[]", { status })),
      );
      const { listen } = await freshBridge();
      await listen("functions-changed", () => {});
      const [stream] = FakeStream.opened;
      stream.readyState = FakeStream.CLOSED;
      stream.emit("error");
      await vi.runAllTimersAsync();
      expect(FakeStream.opened.length).toBe(reopened ? 2 : 1);
      expect(stream.closed).toBe(reopened);
    },
  );

  test.each([
    { program: "answered", missed: 1 },
    { program: "gave no answer", missed: 0 },
  ])(
    "a stream that opens again after a drop tells that posts were missed when the program $program meanwhile",
    async ({ program, missed }) => {
      vi.stubGlobal(
        "fetch",
        vi.fn(async () => {
          if (program === "answered") return marked("[]");
          throw new TypeError("Failed to fetch");
        }),
      );
      const { listen, onEventsMissed, onReachability } = await freshBridge();
      const told: string[] = [];
      onEventsMissed(() => told.push("missed"));
      onReachability((why) => told.push(why === null ? "answers" : "gone"));
      await listen("functions-changed", () => {});
      const [stream] = FakeStream.opened;
      stream.emit("open");
      expect(told).toEqual(["answers"]);
      stream.emit("error");
      await vi.waitFor(() => expect(told.length).toBe(2));
      stream.emit("open");
      expect(told.filter((t) => t === "missed").length).toBe(missed);
      expect(told.at(-1)).toBe(missed ? "missed" : "answers");
    },
  );
});

describe("window transport", () => {
  afterEach(() => vi.unstubAllGlobals());

  test("calls and events go through the window's bridge", async () => {
    let deliver: (event: string, payload: string) => void = () => {};
    const bridge = {
      commandKey: "cd".repeat(32),
      invoke: vi.fn(async (_name: string, argsJson: string) => argsJson),
      subscribe: (cb: typeof deliver) => (deliver = cb),
    };
    vi.stubGlobal("window", { location: { hash: "" }, __wirevane: bridge });
    const { invoke, invokeUnparsed, prepare, listen } = await freshBridge();
    await expect(invoke("echo", { a: 1 })).resolves.toEqual({ a: 1 });
    await expect(invokeUnparsed("echo", { a: 1 })).resolves.toBe('{"a":1}');
    const args = { a: 1 };
    const send = prepare("echo", args);
    args.a = 2;
    await expect(send()).resolves.toEqual({ a: 1 });

    const seen: unknown[] = [];
    const stop = await listen("canvas-update", (p) => seen.push(p));
    deliver("canvas-update", '{"function_id":"f"}');
    deliver("functions-changed", "{}");
    stop();
    deliver("canvas-update", "{}");
    expect(seen).toEqual([{ function_id: "f" }]);
    // The page's workers call commands over the window's scheme with its key.
    const { workerCommandKey } = await import("./bridge");
    expect(workerCommandKey()).toBe("cd".repeat(32));
  });
});
