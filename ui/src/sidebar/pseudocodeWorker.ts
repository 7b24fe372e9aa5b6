// Reads a graph and makes the pass's pseudocode away from the page's thread: an answer of
// megabytes keeps the page answering. A text that cannot be made comes back as null.
import type { UnparsedAnswer } from "../api/bridge";
import { pseudocodeOfAnswer } from "./pseudocodeText";

self.onmessage = (
  event: MessageEvent<{ answer: UnparsedAnswer; name: string }>,
) => {
  let text: string | null;
  try {
    text = pseudocodeOfAnswer(event.data.answer, event.data.name);
  } catch {
    text = null;
  }
  self.postMessage(text);
};
