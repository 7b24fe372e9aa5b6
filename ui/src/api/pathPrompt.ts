// Without the program's own window (the browser host) there is no system dialog to open: the
// page asks for the path in a prompt of its own, and the host checks that the path is of the
// kind the dialog asked for before it becomes the dialog's answer.
import { invoke } from "./bridge";
import type { DialogAnswer, OpenDialogOptions } from "./dialogTypes";

export interface PathRequest {
  id: number;
  options: OpenDialogOptions;
  /** Answers the dialog with the path once the host accepts it; rejects with the host's reason. */
  submit(path: string): Promise<void>;
  cancel(): void;
}

const pending: PathRequest[] = [];
const watchers = new Set<() => void>();
let lastId = 0;

const changed = () => watchers.forEach((watch) => watch());

/** Follows the prompt to show; answers the function that stops following. */
export function watchPathRequests(watch: () => void): () => void {
  watchers.add(watch);
  return () => watchers.delete(watch);
}

/** The request the prompt shows now: the oldest one not answered yet. */
export const currentPathRequest = (): PathRequest | null => pending[0] ?? null;

/** The open dialog of the browser host; answers as if cancelled when no prompt is mounted. */
export function promptForPath(
  options: OpenDialogOptions,
): Promise<DialogAnswer> {
  if (watchers.size === 0) return Promise.resolve(null);
  return new Promise((resolve) => {
    const finish = (answer: DialogAnswer) => {
      pending.splice(pending.indexOf(request), 1);
      changed();
      resolve(answer);
    };
    const request: PathRequest = {
      id: ++lastId,
      options,
      async submit(path) {
        finish(
          await invoke<DialogAnswer>("plugin:dialog|open", { options, path }),
        );
      },
      cancel: () => finish(null),
    };
    pending.push(request);
    changed();
  });
}
