import { planImport, type ImportPlan } from "./importText";

/** `planImport` in a worker; on the page's thread where no worker can start. */
export function planImportOffThread(text: string): Promise<ImportPlan | null> {
  if (typeof Worker === "undefined") return Promise.resolve(planImport(text));
  let worker: Worker;
  try {
    worker = new Worker(new URL("./planWorker.ts", import.meta.url), {
      type: "module",
    });
  } catch {
    return Promise.resolve(planImport(text));
  }
  return new Promise((resolve) => {
    worker.onmessage = (event: MessageEvent<ImportPlan | null>) => {
      worker.terminate();
      resolve(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      resolve(planImport(text));
    };
    worker.postMessage(text);
  });
}
