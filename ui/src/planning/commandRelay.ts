// In the program's window only the page reaches the back end, so the planning worker hands its
// calls to the page as JSON text it wrote itself and reads the answer's text itself: the page's
// thread only passes strings along, never writing or reading a text of megabytes as JSON.
import { invokeJsonText } from "../api/bridge";
import type { SaveCommands } from "./textSave";

/** A call the worker asks the page to make for it. */
export interface RelayCall {
  relay: number;
  name: string;
  argsJson: string;
}

/** The page's answer to a relayed call: the answer's JSON text, or the refusal. */
export type RelayAnswer =
  | { relay: number; ok: true; text: string }
  | { relay: number; ok: false; error: unknown };

/** On the page: makes the worker's call and answers what the back end answered. */
export const answerRelay = (call: RelayCall): Promise<RelayAnswer> =>
  invokeJsonText(call.name, call.argsJson).then(
    (text) => ({ relay: call.relay, ok: true, text }),
    (error: unknown) => ({ relay: call.relay, ok: false, error }),
  );

/**
 * In the worker: commands made through the page, refused as `invoke` is; `answered` takes the
 * page's answers.
 */
export function relayedCommands(post: (call: RelayCall) => void) {
  const waiting = new Map<number, (answer: RelayAnswer) => void>();
  let seq = 0;
  const send = (name: string, argsJson: string) =>
    new Promise<unknown>((resolve, reject) => {
      const relay = ++seq;
      waiting.set(relay, (answer) =>
        answer.ok ? resolve(JSON.parse(answer.text)) : reject(answer.error),
      );
      post({ relay, name, argsJson });
    });
  const commands: SaveCommands = {
    invoke: (name, args) => send(name, JSON.stringify(args)),
    prepare(name, args) {
      const argsJson = JSON.stringify(args);
      return () => send(name, argsJson);
    },
  };
  const answered = (answer: RelayAnswer) => {
    waiting.get(answer.relay)?.(answer);
    waiting.delete(answer.relay);
  };
  return { commands, answered };
}
