// The tab's side of the event stream that a shared worker holds for every tab of the browser
// (eventsWorker.ts). Where the browser has no shared worker, the tab holds its own stream.
import { eventLine, type EventLine, type StreamHooks } from "./eventStream";

export type FromTab =
  | { type: "use"; token: string; events: string[] }
  | { type: "watch"; event: string }
  | { type: "reopen" }
  | { type: "leave" };

export type ToTab =
  | { type: "event"; event: string; data: string }
  | { type: "open" }
  | { type: "error"; closed: boolean };

function startedWorker(): SharedWorker | null {
  if (typeof SharedWorker === "undefined") return null;
  try {
    return new SharedWorker(new URL("./eventsWorker.ts", import.meta.url), {
      type: "module",
      name: "wirevane-events",
    });
  } catch {
    return null;
  }
}

function sharedLine(
  worker: SharedWorker,
  first: string,
  hooks: StreamHooks,
): EventLine {
  const port = worker.port;
  let token = first;
  let joined = false;
  const events = new Set<string>();
  const send = (message: FromTab) => port.postMessage(message);
  const join = () => {
    joined = true;
    send({ type: "use", token, events: [...events] });
  };
  port.onmessage = (m: MessageEvent<ToTab>) => {
    const message = m.data;
    if (message.type === "event") hooks.deliver(message.event, message.data);
    else if (message.type === "open") hooks.opened();
    else hooks.failed(message.closed);
  };
  port.start();
  // A tab that is closed or put aside stops holding the stream; one brought back joins again.
  window.addEventListener("pagehide", () => {
    if (joined) send({ type: "leave" });
    joined = false;
  });
  window.addEventListener("pageshow", (e) => {
    if (e.persisted && events.size > 0) join();
  });
  return {
    watch(event) {
      if (events.has(event)) return;
      events.add(event);
      if (joined) send({ type: "watch", event });
      else join();
    },
    use(next) {
      token = next;
      if (joined) join();
    },
    reopen: () => send({ type: "reopen" }),
    close() {
      if (joined) send({ type: "leave" });
      joined = false;
    },
  };
}

/** The page's line to the program's events: shared by the browser's tabs where it can be. */
export function pageEventLine(first: string, hooks: StreamHooks): EventLine {
  const worker = startedWorker();
  return worker
    ? sharedLine(worker, first, hooks)
    : eventLine(first, hooks);
}
