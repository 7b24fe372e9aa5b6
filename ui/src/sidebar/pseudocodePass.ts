// After a Blueprint arrives, its functions' pseudocode is derived and cached, so text views and
// exports find it without opening each function. One pass serves every received Blueprint, one
// function at a time: the back end runs commands in arrival order, so a burst of Blueprints must
// not put hundreds of the pass's calls ahead of the user's. A worker reads the graphs and runs
// the text engines: an answer of megabytes received on the page's thread would hold it.
import { cachePseudocode } from "../api";
import { invokeUnparsed, workerCommandKey } from "../api/bridge";
import type { BpFunction } from "../types/catalog";
import { pseudocodeOfAnswer, type PassJob } from "./pseudocodeText";

/** The longest pause after one function: the pass takes at most about half of the back end. */
const MAX_PAUSE_MS = 250;

const pending: BpFunction[] = [];
const queued = new Set<string>();
let running: Promise<void> | null = null;

async function cacheOnPage(fn: BpFunction): Promise<void> {
  const answer = await invokeUnparsed("get_function_graph", {
    functionId: fn.id,
  });
  const text = pseudocodeOfAnswer(answer, fn.name);
  if (text) await cachePseudocode(fn.id, text);
}

/** Caches each function's text through a worker while one runs; on the page's thread after. */
class PassRunner {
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

  async cache(fn: BpFunction): Promise<void> {
    if (!this.worker) return cacheOnPage(fn);
    const key = workerCommandKey();
    const job: PassJob =
      key !== null
        ? { key, functionId: fn.id, name: fn.name }
        : {
            answer: await invokeUnparsed("get_function_graph", {
              functionId: fn.id,
            }),
            name: fn.name,
          };
    const text = await this.run(job);
    if (text === undefined) return cacheOnPage(fn);
    if (text) await cachePseudocode(fn.id, text);
  }

  /** The worker's answer to the job; undefined when the worker cannot run it. */
  private run(job: PassJob): Promise<string | null | undefined> {
    const worker = this.worker;
    if (!worker) return Promise.resolve(undefined);
    return new Promise((resolve) => {
      worker.onmessage = (event: MessageEvent<string | null>) =>
        resolve(event.data);
      worker.onerror = (event) => {
        // A worker that cannot run leaves the rest of the pass to the page.
        event.preventDefault();
        this.end();
        resolve(undefined);
      };
      worker.postMessage(job);
    });
  }

  end() {
    this.worker?.terminate();
    this.worker = null;
  }
}

const pause = (ms: number) =>
  new Promise<void>((resolve) =>
    setTimeout(resolve, Math.min(Math.max(ms, 0), MAX_PAUSE_MS)),
  );

async function run(): Promise<void> {
  const runner = new PassRunner();
  try {
    while (pending.length > 0) {
      const fn = pending.shift()!;
      queued.delete(fn.id);
      const began = performance.now();
      try {
        await runner.cache(fn);
      } catch {
        // The pass is a convenience; the text views derive the text again when asked.
      }
      // Commands the user sent meanwhile are answered before the pass sends its next one.
      await pause(performance.now() - began);
    }
  } finally {
    runner.end();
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
