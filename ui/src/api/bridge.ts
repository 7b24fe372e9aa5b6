// The one road between the page and the back end. The page is either inside the program's own
// window (a script message handler answers) or in a browser opened on the browser host (HTTP).
import { jsonBytes, textUnits } from "./jsonBytes";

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
  /** A call whose arguments are JSON text already, answered by the answer's JSON text. */
  invokeJsonText(name: string, argsJson: string): Promise<string>;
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
    invokeJsonText: (name, argsJson) => bridge.invoke(name, argsJson),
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

function tokenFromLocation(): string {
  const match = /(?:^#|&)token=([0-9a-f]{64})/.exec(window.location.hash);
  return match ? match[1] : "";
}

// Arguments past this are sent gzip-compressed: the browser hands a body of megabytes to the
// host far slower than it compresses it.
const COMPRESS_ABOVE = 256 * 1024;

export interface RequestBody {
  body: BodyInit;
  encoding?: string;
}

export async function requestBody(
  args: Record<string, unknown>,
): Promise<RequestBody> {
  if (
    textUnits(args) <= COMPRESS_ABOVE ||
    typeof CompressionStream === "undefined"
  )
    return { body: JSON.stringify(args) };
  const stream = new CompressionStream("gzip");
  const writer = stream.writable.getWriter();
  void writer.write(jsonBytes(args));
  void writer.close();
  return {
    body: await new Response(stream.readable).arrayBuffer(),
    encoding: "gzip",
  };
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

// Serves the page and its workers alike: a worker's fetch reaches the same origin.
function httpCommands(token: string): Commands {
  const post = async (name: string, request: Promise<RequestBody>) => {
    const { body, encoding } = await request;
    return fetch(`/ipc/${encodeURIComponent(name)}`, {
      method: "POST",
      headers: {
        Authorization: `Bearer ${token}`,
        "Content-Type": "application/json",
        ...(encoding && { "Content-Encoding": encoding }),
      },
      body,
    });
  };
  const refusal = async (response: Response) => {
    if (response.status === 400) return JSON.parse(await response.text());
    return `${response.status} ${response.statusText}`;
  };
  const accepted = async (response: Response) => {
    if (response.status !== 200) throw await refusal(response);
    return response;
  };
  // Decoded apart from the response: its text() takes three times as long on megabytes.
  const answer = async (response: Response) =>
    JSON.parse(
      new TextDecoder().decode(await (await accepted(response)).arrayBuffer()),
    );
  return {
    invoke: async (name, args) => answer(await post(name, requestBody(args))),
    invokeUnparsed: async (name, args) =>
      (await accepted(await post(name, requestBody(args)))).arrayBuffer(),
    invokeJsonText: async (name, argsJson) =>
      (
        await accepted(await post(name, Promise.resolve({ body: argsJson })))
      ).text(),
    prepare(name, args) {
      const request = packedApart(args);
      // A call that is never sent leaves no unhandled failure behind.
      request.catch(() => {});
      return async () => answer(await post(name, request));
    },
  };
}

function browserTransport(token: string): Transport {
  let source: EventSource | null = null;
  const events = () => (source ??= new EventSource(`/events?token=${token}`));
  return {
    ...httpCommands(token),
    listen(event, cb) {
      const handler = (e: MessageEvent<string>) => cb(JSON.parse(e.data));
      events().addEventListener(event, handler);
      return () => events().removeEventListener(event, handler);
    },
  };
}

/** Whether the page runs in the program's own window rather than in a browser. */
export const insideProgramWindow = () =>
  typeof window !== "undefined" && window.__wirevane !== undefined;

let transport: Transport | null = null;

function current(): Transport {
  transport ??= window.__wirevane
    ? windowTransport(window.__wirevane)
    : browserTransport(tokenFromLocation());
  return transport;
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

/** Calls a command with arguments already written as JSON; answers its JSON text, unread. */
export function invokeJsonText(
  name: string,
  argsJson: string,
): Promise<string> {
  return current().invokeJsonText(name, argsJson);
}

/**
 * What a worker of the page needs to call commands itself, or null where only the page can: the
 * program's window answers its page alone.
 */
export function workerCommandKey(): string | null {
  return insideProgramWindow() ? null : tokenFromLocation();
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
