// Runs the pass's jobs away from the page's thread: reading a graph of megabytes and making its
// text would hold the page. A job that fails answers null, as one with nothing to store.
import { runPassJob, type PassJob } from "./pseudocodeText";

self.onmessage = async (event: MessageEvent<PassJob>) => {
  let text: string | null;
  try {
    text = await runPassJob(event.data);
  } catch {
    text = null;
  }
  self.postMessage(text);
};
