// Reads and text saves of the planning views away from the page's thread: a text of megabytes
// sent or read back there would hold the page for seconds.
import { workerCommands } from "../api/bridge";
import type { WorkerJob } from "./offThread";
import { runTextSave } from "./textSave";

self.onmessage = async (event: MessageEvent<WorkerJob>) => {
  const { seq, key, read, save } = event.data;
  const invoke = (name: string, args: Record<string, unknown>) =>
    workerCommands(key).invoke(name, args);
  try {
    const value = save
      ? await runTextSave(invoke, save)
      : await invoke(read!.name, read!.args);
    self.postMessage({ seq, ok: true, value });
  } catch (error) {
    self.postMessage({ seq, ok: false, error });
  }
};
