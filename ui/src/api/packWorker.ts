// Packs a command's arguments for the thread that sends them, which meanwhile takes in the
// answer of another command.
import { requestBody } from "./bridge";

self.onmessage = async (
  event: MessageEvent<{ seq: number; args: Record<string, unknown> }>,
) => {
  const { seq, args } = event.data;
  try {
    const { body, encoding } = await requestBody(args);
    self.postMessage(
      { seq, body, encoding },
      {
        transfer:
          body instanceof ArrayBuffer
            ? [body]
            : body instanceof Uint8Array
              ? [body.buffer]
              : [],
      },
    );
  } catch {
    self.postMessage({ seq });
  }
};
