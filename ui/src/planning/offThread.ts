// The planning views' reads and text saves go through a worker where one can call commands (the
// browser host); in the program's window only the page can, so they run there.
import { invoke, workerCommandKey } from "../api/bridge";
import { runTextSave, type SaveOutcome, type TextSave } from "./textSave";

export interface WorkerJob {
  seq: number;
  key: string;
  read?: { name: string; args: Record<string, unknown> };
  save?: TextSave;
}

type Answer = { seq: number; ok: boolean; value?: unknown; error?: unknown };

let worker: Worker | null | undefined;
let seq = 0;
const waiting = new Map<number, (answer: Answer) => void>();

function startedWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === "undefined" || workerCommandKey() === null) return null;
  try {
    worker = new Worker(new URL("./textWorker.ts", import.meta.url), {
      type: "module",
    });
  } catch {
    return null;
  }
  worker.onmessage = (event: MessageEvent<Answer>) => {
    waiting.get(event.data.seq)?.(event.data);
    waiting.delete(event.data.seq);
  };
  return worker;
}

function inWorker<T>(job: Omit<WorkerJob, "seq" | "key">): Promise<T> | null {
  const w = startedWorker();
  const key = workerCommandKey();
  if (!w || key === null) return null;
  const id = ++seq;
  return new Promise<T>((resolve, reject) => {
    waiting.set(id, (answer) =>
      answer.ok ? resolve(answer.value as T) : reject(answer.error),
    );
    w.postMessage({ ...job, seq: id, key } satisfies WorkerJob);
  });
}

/** A command whose answer may hold texts of megabytes, read away from the page's thread. */
export function readOffThread<T>(
  name: string,
  args: Record<string, unknown>,
): Promise<T> {
  return inWorker<T>({ read: { name, args } }) ?? invoke<T>(name, args);
}

/** A long text's guarded save, away from the page's thread where it can be. */
export function saveTextOffThread(job: TextSave): Promise<SaveOutcome> {
  return (
    inWorker<SaveOutcome>({ save: job }) ??
    runTextSave((name, args) => invoke(name, args), job)
  );
}
