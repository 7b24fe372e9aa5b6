// The one road between the page and the back end. The page is either inside the program's own
// window (a script message handler answers) or in a browser opened on the browser host (HTTP).
import { jsonBytes, textUnits } from "./jsonBytes";
import { ADDRESS_REFUSED } from "./refusal";
import { pageEventLine } from "./sharedEvents";

export type Unlisten = () => void;
export type EventHandler<T> = (payload: T) => void;

/** A command's answer as it arrived, JSON not yet read: bytes over HTTP, a text in the window. */
export type UnparsedAnswer = ArrayBuffer | string;

/** Command calls alone: what a worker of the page can be given. */
export interface Commands {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  invokeUnparsed(
    name: string,
    args: Record<string, unknown>,
  ): Promise<UnparsedAnswer>;
  /**
   * Encodes a call's arguments at once and sends them when the returned function is called,
   * answered and refused as `invoke`: a large argument is packed while other work goes on.
   */
  prepare(name: string, args: Record<string, unknown>): () => Promise<unknown>;
}

interface Transport extends Commands {
  listen(event: string, cb: EventHandler<unknown>): Unlisten;
}

interface WindowBridge {
  /** The key with which the page's workers call commands over the app's own scheme. */
  commandKey: string;
  invoke(name: string, argsJson: string): Promise<string>;
  subscribe(cb: (event: string, payloadJson: string) => void): void;
}

declare global {
  interface Window {
    __wirevane?: WindowBridge;
  }
}

function windowTransport(bridge: WindowBridge): Transport {
  const handlers = new Map<string, Set<EventHandler<unknown>>>();
  bridge.subscribe((event, payloadJson) => {
    const set = handlers.get(event);
    if (!set) return;
    const payload: unknown = JSON.parse(payloadJson);
    for (const cb of set) cb(payload);
  });
  return {
    async invoke(name, args) {
      return JSON.parse(await bridge.invoke(name, JSON.stringify(args)));
    },
    invokeUnparsed: (name, args) => bridge.invoke(name, JSON.stringify(args)),
    prepare(name, args) {
      const json = JSON.stringify(args);
      return async () => JSON.parse(await bridge.invoke(name, json));
    },
    listen(event, cb) {
      let set = handlers.get(event);
      if (!set) handlers.set(event, (set = new Set()));
      set.add(cb);
      return () => set.delete(cb);
    },
  };
}

export { ADDRESS_REFUSED };

const refusedWatchers = new Set<() => void>();

/** Calls `cb` each time the browser host refuses the page's token. */
export function onAddressRefused(cb: () => void): Unlisten {
  refusedWatchers.add(cb);
  return () => refusedWatchers.delete(cb);
}

/**
 * Tells the page of a refused token met where its watchers do not run (in a worker), when
 * `error` is that refusal of `key`, the token the call was made with.
 */
export function passOnRefusal(error: unknown, key: string): void {
  // A call made before a new address was pasted is refused late: that says nothing of the new one.
  if (error === ADDRESS_REFUSED && key === keyInForce())
    for (const cb of refusedWatchers) cb();
}

/** Why the program cannot be reached, or null when it answers: what the page is told of it. */
export type Reachability = string | null;

const reachWatchers = new Set<(why: Reachability) => void>();

/**
 * Calls `cb` with why the program cannot be reached each time a request of the page gets no
 * answer at all, and with null each time one is answered (refusals included).
 */
export function onReachability(cb: (why: Reachability) => void): Unlisten {
  reachWatchers.add(cb);
  return () => reachWatchers.delete(cb);
}

let lastReach: Reachability = null;

const reportReach = (why: Reachability) => {
  lastReach = why;
  for (const cb of reachWatchers) cb(why);
};

const missWatchers = new Set<() => void>();

/**
 * Calls `cb` each time the stream of the program's events opens again after a gap in which the
 * program went on answering (the tab holding a shared stream went, or the line dropped for a
 * moment): whatever was posted meanwhile never arrived. A gap in which the program could not be
 * reached ends with it answering again instead, which `onReachability` tells.
 */
export function onEventsMissed(cb: () => void): Unlisten {
  missWatchers.add(cb);
  return () => missWatchers.delete(cb);
}

/** What a call that got no answer at all is rejected with, and the page shows. */
export function unreachableText(error: unknown): string {
  const detail = error instanceof Error ? error.message : String(error);
  return `Wirevane cannot be reached: no answer from ${globalThis.location?.host ?? "its address"} (${detail})`;
}

/** The header that marks the browser host's answers; the program's own window needs none. */
const ANSWER_MARK = "X-Wirevane";

const fromProgram = (response: Response) =>
  globalThis.location?.protocol === "app:" ||
  response.headers.get(ANSWER_MARK) !== null;

/** What a call answered by another program than Wirevane is rejected with, and the page shows. */
export function foreignText(response: Response): string {
  const status = `${response.status} ${response.statusText}`.trim();
  return `Wirevane does not answer at ${globalThis.location?.host ?? "this address"}: another program answered there (${status})`;
}

/** The browser host's token in the page's address; empty when it holds none. */
export function tokenFromLocation(): string {
  const match = /(?:^#|&)token=([0-9a-f]{64})/.exec(window.location.hash);
  return match ? match[1] : "";
}

// Arguments past this are sent as bytes, gzip-compressed in a browser: it hands a body of
// megabytes to the host far slower than it compresses it. The program's window (its own scheme)
// takes the body whole faster than WebKit compresses it.
const COMPRESS_ABOVE = 256 * 1024;

const compressesBodies = () =>
  typeof CompressionStream !== "undefined" &&
  globalThis.location?.protocol !== "app:";

export interface RequestBody {
  body: BodyInit;
  encoding?: string;
}

export async function requestBody(
  args: Record<string, unknown>,
): Promise<RequestBody> {
  if (textUnits(args) <= COMPRESS_ABOVE) return { body: JSON.stringify(args) };
  const bytes = jsonBytes(args);
  if (!compressesBodies()) return { body: bytes };
  const stream = new CompressionStream("gzip");
  const writer = stream.writable.getWriter();
  void writer.write(bytes);
  void writer.close();
  return {
    body: await new Response(stream.readable).arrayBuffer(),
    encoding: "gzip",
  };
}

const isGzip = (bytes: ArrayBuffer) => {
  const head = new Uint8Array(bytes, 0, Math.min(2, bytes.byteLength));
  return head[0] === 0x1f && head[1] === 0x8b;
};

/**
 * An answer's bytes, inflated where the program's window sent them compressed. JSON never starts
 * with gzip's mark, whether or not the engine already inflated them.
 */
async function answerBytes(response: Response): Promise<ArrayBuffer> {
  const bytes = await response.arrayBuffer();
  if (!isGzip(bytes)) return bytes;
  const inflated = new Blob([bytes])
    .stream()
    .pipeThrough(new DecompressionStream("gzip"));
  return new Response(inflated).arrayBuffer();
}

interface Packing {
  args: Record<string, unknown>;
  done: (request: Promise<RequestBody>) => void;
}

let packer: Worker | null | undefined;
let packSeq = 0;
const packing = new Map<number, Packing>();

function startedPacker(): Worker | null {
  if (packer !== undefined) return packer;
  packer = null;
  if (typeof Worker === "undefined") return null;
  try {
    packer = new Worker(new URL("./packWorker.ts", import.meta.url), {
      type: "module",
    });
  } catch {
    return null;
  }
  packer.onmessage = (event: MessageEvent<{ seq: number } & RequestBody>) => {
    const { seq, ...request } = event.data;
    const job = packing.get(seq);
    packing.delete(seq);
    // Arguments the packer could not pack are packed here, where the failure reaches the caller.
    job?.done(
      "body" in request ? Promise.resolve(request) : requestBody(job.args),
    );
  };
  // A packer that fails leaves its calls to be packed here.
  packer.onerror = () => {
    packer = null;
    for (const { args, done } of packing.values()) done(requestBody(args));
    packing.clear();
  };
  return packer;
}

/**
 * The arguments packed by a worker of their own where one starts: the thread that sends them
 * stays free to take in the answer of a read made meanwhile.
 */
function packedApart(args: Record<string, unknown>): Promise<RequestBody> {
  const worker = startedPacker();
  if (!worker) return requestBody(args);
  const seq = ++packSeq;
  return new Promise((resolve) => {
    packing.set(seq, { args, done: resolve });
    worker.postMessage({ seq, args });
  });
}

// Serves the page and its workers alike: a worker's fetch reaches the same origin, the browser
// host or, in the program's window, the app's own scheme.
function httpCommands(token: string): Commands {
  const post = async (name: string, request: Promise<RequestBody>) => {
    const { body, encoding } = await request;
    let response: Response;
    try {
      response = await fetch(`/ipc/${encodeURIComponent(name)}`, {
        method: "POST",
        headers: {
          Authorization: `Bearer ${token}`,
          "Content-Type": "application/json",
          ...(encoding && { "Content-Encoding": encoding }),
        },
        body,
      });
    } catch (error) {
      // No answer at all: the program has stopped, or never ran at this address.
      const why = unreachableText(error);
      reportReach(why);
      throw why;
    }
    if (!fromProgram(response)) {
      // Another program took this address since: Wirevane is not there, whatever it answers.
      const why = foreignText(response);
      reportReach(why);
      passOnRefusal(ADDRESS_REFUSED, token);
      throw why;
    }
    reportReach(null);
    return response;
  };
  const refusal = async (response: Response) => {
    if (response.status === 400) return JSON.parse(await response.text());
    if (response.status === 401) {
      passOnRefusal(ADDRESS_REFUSED, token);
      return ADDRESS_REFUSED;
    }
    return `${response.status} ${response.statusText}`;
  };
  const accepted = async (response: Response) => {
    if (response.status !== 200) throw await refusal(response);
    return response;
  };
  // Decoded apart from the response: its text() takes three times as long on megabytes.
  const answer = async (response: Response) =>
    JSON.parse(
      new TextDecoder().decode(await answerBytes(await accepted(response))),
    );
  return {
    invoke: async (name, args) => answer(await post(name, requestBody(args))),
    invokeUnparsed: async (name, args) =>
      answerBytes(await accepted(await post(name, requestBody(args)))),
    prepare(name, args) {
      const request = packedApart(args);
      // A call that is never sent leaves no unhandled failure behind.
      request.catch(() => {});
      return async () => answer(await post(name, request));
    },
  };
}

// The program's events arrive only while its stream is open, so a dropped stream is the first
// sign that the program has stopped, even on a page that sends nothing. The browser retries a
// dropped stream by itself; each drop or failed retry is checked with a call, whose answer (none,
// a refused token, or the program's) tells the page where it stands. A stream the host ended
// with a status (a refused token among them) the browser gives up: it is opened again once the
// program answers the page, or with the new token.
const PROBE = "list_projects";
// As long as the browser waits before it retries a dropped stream.
const REOPEN_MS = 3000;

interface BrowserTransport extends Transport {
  /** Calls with the token from now on, and opens the stream again with it. */
  retoken(token: string): void;
}

function browserTransport(first: string): BrowserTransport {
  let commands = httpCommands(first);
  const handlers = new Map<string, Set<EventHandler<unknown>>>();
  let reopening: ReturnType<typeof setTimeout> | undefined;
  const line = pageEventLine(first, {
    deliver(event, data) {
      const set = handlers.get(event);
      if (!set) return;
      const payload: unknown = JSON.parse(data);
      for (const cb of set) cb(payload);
    },
    opened(resumed) {
      const answering = lastReach === null;
      reportReach(null);
      if (resumed && answering) for (const cb of missWatchers) cb();
    },
    failed(closed) {
      const asked = commands;
      asked.invoke(PROBE, {}).then(
        () => {
          if (!closed || asked !== commands) return;
          clearTimeout(reopening);
          reopening = setTimeout(() => line.reopen(), REOPEN_MS);
        },
        () => {},
      );
    },
  });
  return {
    invoke: (name, args) => commands.invoke(name, args),
    invokeUnparsed: (name, args) => commands.invokeUnparsed(name, args),
    prepare: (name, args) => commands.prepare(name, args),
    listen(event, cb) {
      let set = handlers.get(event);
      if (!set) handlers.set(event, (set = new Set()));
      set.add(cb);
      line.watch(event);
      return () => set.delete(cb);
    },
    retoken(next) {
      commands = httpCommands(next);
      clearTimeout(reopening);
      line.use(next);
    },
  };
}

/** Whether the page runs in the program's own window rather than in a browser. */
export const insideProgramWindow = () =>
  typeof window !== "undefined" && window.__wirevane !== undefined;

let transport: Transport | null = null;
let browser: BrowserTransport | null = null;
let pageToken = "";

function current(): Transport {
  if (transport) return transport;
  if (window.__wirevane)
    return (transport = windowTransport(window.__wirevane));
  pageToken = tokenFromLocation();
  return (transport = browser = browserTransport(pageToken));
}

/**
 * Takes up the token in the page's address when it is not the one the page calls with: a new
 * address of the browser host pasted into the tab. The page's calls, its workers' and its
 * stream of events use it from now on; nothing on the page is reloaded. True when taken up.
 */
export function takeUpAddress(): boolean {
  current();
  const token = tokenFromLocation();
  if (!browser || token === "" || token === pageToken) return false;
  pageToken = token;
  browser.retoken(token);
  return true;
}

/** Calls a back-end command; rejects with the command's error text. */
export function invoke<T>(
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return current().invoke(name, args) as Promise<T>;
}

/** Encodes a command's arguments now, to call it later; see `Commands.prepare`. */
export function prepare(
  name: string,
  args: Record<string, unknown>,
): () => Promise<unknown> {
  return current().prepare(name, args);
}

/**
 * Calls a back-end command and leaves its answer unread, for a large answer that a worker
 * reads away from the page's thread; rejects like `invoke`.
 */
export function invokeUnparsed(
  name: string,
  args: Record<string, unknown> = {},
): Promise<UnparsedAnswer> {
  return current().invokeUnparsed(name, args);
}

/**
 * What a worker of the page needs to call commands itself: the browser host's token, or in the
 * program's window its key for the app's own scheme, which answers the same requests.
 */
export function workerCommandKey(): string {
  current();
  return keyInForce();
}

// The page's calls and its workers' use this key; a worker has no window and knows none.
function keyInForce(): string {
  if (typeof window === "undefined") return "";
  return window.__wirevane ? window.__wirevane.commandKey : pageToken;
}

/** Inside a worker: commands with the page's key, answered and refused as `invoke` is. */
export const workerCommands = (key: string): Commands => httpCommands(key);

/** Subscribes to a back-end event; resolves to the function that ends the subscription. */
export async function listen<T>(
  event: string,
  cb: EventHandler<T>,
): Promise<Unlisten> {
  return current().listen(event, cb as EventHandler<unknown>);
}
