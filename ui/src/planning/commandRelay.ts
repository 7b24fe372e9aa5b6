// In the program's window only the page reaches the back end, so the planning worker hands its
// calls to the page as JSON text it wrote itself and reads the answer's text itself: the page's
// thread only passes strings along, never writing or reading a text of megabytes as JSON.
import { invokeJsonText } from "../api/bridge";
import { nextTask, type SaveCommands } from "./textSave";

// Longer answers reach the worker in pieces, the page posting each in a task of its own: copied
// into one message, a 13 MB answer held the page's thread for 70-90 ms. The worker's calls come
// whole: taking one in costs the page little, while joining pieces there took 50-70 ms.
const PIECE = 1 << 20;

/** A call the worker asks the page to make. */
export interface RelayCall {
  relay: number;
  name: string;
  argsJson: string;
}

/** The page's answer to a relayed call: the answer's JSON text, ending its pieces, or the refusal. */
export type RelayAnswer =
  | { relay: number; ok: true; text: string }
  | { relay: number; ok: false; error: unknown };

/** A piece of the text that the answer of the same number ends. */
export interface RelayPiece {
  relay: number;
  piece: string;
}

export type RelayMessage = RelayCall | RelayAnswer | RelayPiece;

export const isRelayed = (message: object): message is RelayMessage =>
  "relay" in message;

/** Posts the text's pieces but the last, each in a task of its own; answers the last piece. */
async function postPieces(
  post: (message: RelayPiece) => void,
  relay: number,
  text: string,
): Promise<string> {
  let at = 0;
  for (; text.length - at > PIECE; at += PIECE) {
    post({ relay, piece: text.slice(at, at + PIECE) });
    await nextTask();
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

/** On the page: makes the worker's calls and posts their answers back. */
export function pageRelay(post: (message: RelayAnswer | RelayPiece) => void) {
  return async ({ relay, name, argsJson }: RelayCall) => {
    let text: string;
    try {
      text = await invokeJsonText(name, argsJson);
    } catch (error) {
      return post({ relay, ok: false, error });
    }
    const last = await postPieces(post, relay, text);
    post({ relay, ok: true, text: last });
  };
}

/**
 * In the worker: commands made through the page, refused as `invoke` is; `received` takes the
 * page's messages.
 */
export function relayedCommands(post: (call: RelayCall) => void) {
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
      post({ relay, name, argsJson });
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
