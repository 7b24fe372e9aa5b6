// Makes the pass's pseudocode away from the page's thread: a graph of thousands of nodes keeps
// the page answering. A text that cannot be made comes back as null.
import { pseudocodeOf, type PseudocodeSource } from "./pseudocodeText";

self.onmessage = (event: MessageEvent<PseudocodeSource>) => {
  let text: string | null;
  try {
    text = pseudocodeOf(event.data);
  } catch {
    text = null;
  }
  self.postMessage(text);
};
