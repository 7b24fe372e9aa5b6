// In the program's window only the page reaches the back end, so the planning worker hands its
// calls to the page as JSON text it wrote itself and reads the answer's text itself: the page's
// thread only passes strings along, never writing or reading a text of megabytes as JSON.
import { invokeJsonText } from "../api/bridge";
import { nextTask, type SaveCommands } from "./textSave";

// Longer texts cross between the threads in pieces, the page posting each in a task of its own:
// copied into one message, a 13 MB text held the page's thread for 70-90 ms.
const PIECE = 1 << 20;

/** A call the worker asks the page to make; `argsJson` ends the pieces posted before it. */
export interface RelayCall {
  relay: number;
  name: string;
  argsJson: string;
}

/** The page's answer to a relayed call: the answer's JSON text, ending its pieces, or the refusal. */
export type RelayAnswer =
  | { relay: number; ok: true; text: string }
  | { relay: number; ok: false; error: unknown };

/** A piece of the text that the call or the answer of the same number ends. */
export interface RelayPiece {
  relay: number;
  piece: string;
}

export type RelayMessage = RelayCall | RelayAnswer | RelayPiece;

export const isRelayed = (message: object): message is RelayMessage =>
  "relay" in message;

/** Posts the text's pieces but the last, with `pause` after each; answers the last piece. */
async function postPieces(
  post: (message: RelayPiece) => void,
  relay: number,
  text: string,
  pause?: () => Promise<unknown>,
): Promise<string> {
  let at = 0;
  for (; text.length - at > PIECE; at += PIECE) {
    post({ relay, piece: text.slice(at, at + PIECE) });
    await pause?.();
  }
  return text.slice(at);
}

/** The pieces received so far, by call. */
class Pieces {
  private byRelay = new Map<number, string[]>();

  add({ relay, piece }: RelayPiece) {
    const pieces = this.byRelay.get(relay);
    if (pieces) pieces.push(piece);
    else this.byRelay.set(relay, [piece]);
  }

  /** The whole text that `last` ends. */
  whole(relay: number, last: string): string {
    const pieces = this.byRelay.get(relay);
    this.byRelay.delete(relay);
    return pieces ? pieces.join("") + last : last;
  }
}

/** On the page: takes the worker's messages, makes its calls and posts their answers back. */
export function pageRelay(post: (message: RelayMessage) => void) {
  const pieces = new Pieces();
  const answer = async ({ relay, name, argsJson }: RelayCall) => {
    let text: string;
    try {
      text = await invokeJsonText(name, pieces.whole(relay, argsJson));
    } catch (error) {
      return post({ relay, ok: false, error });
    }
    const last = await postPieces(post, relay, text, nextTask);
    post({ relay, ok: true, text: last });
  };
  return (message: RelayCall | RelayPiece) => {
    if ("piece" in message) pieces.add(message);
    else void answer(message);
  };
}

/**
 * In the worker: commands made through the page, refused as `invoke` is; `received` takes the
 * page's messages.
 */
export function relayedCommands(post: (message: RelayMessage) => void) {
  const waiting = new Map<number, (answer: RelayAnswer) => void>();
  const pieces = new Pieces();
  let seq = 0;
  const send = (name: string, argsJson: string) =>
    new Promise<string>((resolve, reject) => {
      const relay = ++seq;
      waiting.set(relay, (answer) =>
        answer.ok
          ? resolve(pieces.whole(relay, answer.text))
          : reject(answer.error),
      );
      void postPieces(post, relay, argsJson).then((last) =>
        post({ relay, name, argsJson: last }),
      );
    }).then((text): unknown => JSON.parse(text));
  const commands: SaveCommands = {
    invoke: (name, args) => send(name, JSON.stringify(args)),
    prepare(name, args) {
      const argsJson = JSON.stringify(args);
      return () => send(name, argsJson);
    },
  };
  const received = (message: RelayAnswer | RelayPiece) => {
    if ("piece" in message) return pieces.add(message);
    waiting.get(message.relay)?.(message);
    waiting.delete(message.relay);
  };
  return { commands, received };
}
