// Reads a pasted text away from the page's thread: a paste of megabytes keeps the page responsive.
import { planImport } from "./importText";

self.onmessage = (event: MessageEvent<string>) => {
  self.postMessage(planImport(event.data));
};
