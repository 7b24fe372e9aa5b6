// The planning views' reads and text saves go through a worker, which calls commands itself.
import {
  invoke,
  passOnRefusal,
  prepare,
  workerCommandKey,
} from "../api/bridge";
import { changeOf, type Change } from "./textMerge";
import { runTextSave, type SaveOutcome, type TextSave } from "./textSave";
import { keepOutcome, LONG_TEXT, TextVersions } from "./textVersions";

/**
 * A save as sent to the worker: both texts, or for a long text loaded through the worker the
 * version it was loaded as and the change made to it.
 */
export type SentSave = Omit<TextSave, "base" | "text"> &
  ({ base: string; text: string } | { baseVersion: number; change: Change });

/** The worker's answer to a save whose base version it no longer keeps. */
export const UNKNOWN_BASE = "unknown base";

export type WorkerSaveOutcome = SaveOutcome | { outcome: typeof UNKNOWN_BASE };

export interface WorkerJob {
  seq: number;
  /** The worker's key to call commands. */
  key: string;
  read?: { name: string; args: Record<string, unknown> };
  save?: SentSave;
}

type Answer = { seq: number; ok: boolean; value?: unknown; error?: unknown };

let worker: Worker | null | undefined;
let seq = 0;
const waiting = new Map<number, (answer: Answer) => void>();
const versions = new TextVersions();

function startedWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === "undefined") return null;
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

/** Runs the job in the worker; `kept` records its answer's texts, as the worker did. */
function inWorker<T>(
  job: Omit<WorkerJob, "seq" | "key">,
  kept: (value: T, version: number, key: string) => void,
): Promise<T> | null {
  const w = startedWorker();
  if (!w) return null;
  const key = workerCommandKey();
  const id = ++seq;
  return new Promise<T>((resolve, reject) => {
    waiting.set(id, (answer) => {
      // A refused token reaches the page's notice from here: the worker's calls have no watchers.
      if (!answer.ok) {
        passOnRefusal(answer.error, key);
        return reject(answer.error);
      }
      kept(answer.value as T, id, key);
      resolve(answer.value as T);
    });
    w.postMessage({ ...job, seq: id, key } satisfies WorkerJob);
  });
}

/** A command whose answer may hold texts of megabytes, read away from the page's thread. */
export function readOffThread<T>(
  name: string,
  args: Record<string, unknown>,
): Promise<T> {
  return (
    inWorker<T>({ read: { name, args } }, (value, version) =>
      versions.keepAnswer(value, version),
    ) ?? invoke<T>(name, args)
  );
}

function sendSave(job: TextSave, sent: SentSave) {
  return inWorker<WorkerSaveOutcome>(
    { save: sent },
    (outcome, version, key) => {
      if (outcome.outcome === "failed") passOnRefusal(outcome.error, key);
      if (outcome.outcome !== UNKNOWN_BASE)
        keepOutcome(versions, job, job.text, outcome, version);
    },
  );
}

/** A long text's guarded save, away from the page's thread where it can be. */
export async function saveTextOffThread(job: TextSave): Promise<SaveOutcome> {
  if (startedWorker() === null) return runTextSave({ invoke, prepare }, job);
  const { base, text, ...rest } = job;
  const baseVersion =
    text.length < LONG_TEXT
      ? undefined
      : versions.find(job.field, job.id, base);
  if (baseVersion !== undefined) {
    const change = changeOf(base, text);
    const outcome = await sendSave(job, { ...rest, baseVersion, change })!;
    if (outcome.outcome !== UNKNOWN_BASE) return outcome;
  }
  return (await sendSave(job, { ...rest, base, text })!) as SaveOutcome;
}
