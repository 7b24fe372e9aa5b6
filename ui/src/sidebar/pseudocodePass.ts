// After a Blueprint arrives, its functions' pseudocode is derived and cached, so text views and
// exports find it without opening each function. One pass serves every received Blueprint, one
// function at a time: the back end runs commands in arrival order, so a burst of Blueprints must
// not put hundreds of the pass's calls ahead of the user's. The text engines run in a worker.
import { cachePseudocode, invokeUnparsed, type UnparsedAnswer } from "../api";
import type { BpFunction } from "../types/catalog";
import { pseudocodeOfAnswer } from "./pseudocodeText";

/** The longest pause after one function: the pass takes at most about half of the back end. */
const MAX_PAUSE_MS = 250;

const pending: BpFunction[] = [];
const queued = new Set<string>();
let running: Promise<void> | null = null;

/** Makes the texts in a worker while it works; on the page's thread where none can start. */
class TextMaker {
  private worker: Worker | null = null;

  constructor() {
    if (typeof Worker === "undefined") return;
    try {
      this.worker = new Worker(
        new URL("./pseudocodeWorker.ts", import.meta.url),
        { type: "module" },
      );
    } catch {
      this.worker = null;
    }
  }

  make(answer: UnparsedAnswer, name: string): Promise<string | null> {
    const worker = this.worker;
    if (!worker) return Promise.resolve(pseudocodeOfAnswer(answer, name));
    return new Promise((resolve) => {
      worker.onmessage = (event: MessageEvent<string | null>) =>
        resolve(event.data);
      worker.onerror = (event) => {
        // A worker that cannot run leaves the rest of the pass to the page.
        event.preventDefault();
        this.end();
        try {
          resolve(pseudocodeOfAnswer(answer, name));
        } catch {
          resolve(null);
        }
      };
      // Copied, not moved: a quick copy, and the page keeps the bytes should the worker fail.
      worker.postMessage({ answer, name });
    });
  }

  end() {
    this.worker?.terminate();
    this.worker = null;
  }
}

async function cacheOne(fn: BpFunction, maker: TextMaker): Promise<void> {
  // The graph's answer is read in the worker: a large graph would hold the page while it is read.
  const answer = await invokeUnparsed("get_function_graph", {
    functionId: fn.id,
  });
  const text = await maker.make(answer, fn.name);
  if (text) await cachePseudocode(fn.id, text);
}

const pause = (ms: number) =>
  new Promise<void>((resolve) =>
    setTimeout(resolve, Math.min(Math.max(ms, 0), MAX_PAUSE_MS)),
  );

async function run(): Promise<void> {
  const maker = new TextMaker();
  try {
    while (pending.length > 0) {
      const fn = pending.shift()!;
      queued.delete(fn.id);
      const began = performance.now();
      try {
        await cacheOne(fn, maker);
      } catch {
        // The pass is a convenience; the text views derive the text again when asked.
      }
      // Commands the user sent meanwhile are answered before the pass sends its next one.
      await pause(performance.now() - began);
    }
  } finally {
    maker.end();
    running = null;
  }
}

/**
 * Queues the functions, in list order, behind those of earlier Blueprints; a function still
 * waiting is not queued twice, since its turn reads its newest graph. Resolves when the queue
 * is empty; a function that fails is skipped without a word.
 */
export function cachePseudocodeOf(
  functions: readonly BpFunction[],
): Promise<void> {
  for (const fn of functions) {
    if (queued.has(fn.id)) continue;
    queued.add(fn.id);
    pending.push(fn);
  }
  if (running === null && pending.length > 0) running = run();
  return running ?? Promise.resolve();
}
