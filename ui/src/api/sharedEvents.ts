// The tab's line to the program's events. A browser opens at most six connections to one host,
// and a stream keeps its connection for good: held by each tab, six tabs would leave no
// connection for any call. So one tab per token holds the stream (the tab holding a lock named
// after the token) and passes on what it gets to the browser's other tabs on that token over a
// broadcast channel; when it goes, the next tab takes the lock and opens the stream.
import { eventLine, type EventLine, type StreamHooks } from "./eventStream";

type Message =
  | { type: "event"; event: string; data: string }
  | { type: "open" }
  | { type: "live" }
  | { type: "error"; closed: boolean }
  | { type: "watch"; event: string }
  | { type: "reopen" }
  | { type: "leader" };

/** What a tab hears of the stream it shares: `opened` each time it starts hearing a stream. */
type MemberHooks = Omit<StreamHooks, "opened"> & { opened(): void };

interface Membership {
  watch(event: string): void;
  reopen(): void;
  leave(): void;
}

function join(
  token: string,
  events: ReadonlySet<string>,
  hooks: MemberHooks,
): Membership {
  const name = `wirevane-events:${token}`;
  const channel = new BroadcastChannel(name);
  const post = (message: Message) => channel.postMessage(message);
  const quit = new AbortController();
  let own: EventLine | null = null;
  let ownOpen = false;
  let hearing = false;
  const hear = () => {
    hearing = true;
    hooks.opened();
  };
  let release = () => {};
  const announce = () => {
    for (const event of events) post({ type: "watch", event });
  };
  channel.onmessage = (e: MessageEvent<Message>) => {
    const message = e.data;
    if (own) {
      if (message.type === "watch") {
        own.watch(message.event);
        if (ownOpen) post({ type: "live" });
      } else if (message.type === "reopen") own.reopen();
      return;
    }
    if (message.type === "event") hooks.deliver(message.event, message.data);
    else if (message.type === "open") hear();
    // A stream open before this tab joined, which it starts hearing now.
    else if (message.type === "live" && !hearing) hear();
    else if (message.type === "error") hooks.failed(message.closed);
    else if (message.type === "leader") announce();
  };
  navigator.locks
    .request(name, { signal: quit.signal }, () => {
      own = eventLine(token, {
        deliver(event, data) {
          hooks.deliver(event, data);
          post({ type: "event", event, data });
        },
        opened() {
          ownOpen = true;
          hear();
          post({ type: "open" });
        },
        failed(closed) {
          ownOpen = false;
          hooks.failed(closed);
          post({ type: "error", closed });
        },
      });
      for (const event of events) own.watch(event);
      // The other tabs tell the new holder which events they listen to.
      post({ type: "leader" });
      return new Promise<void>((resolve) => (release = resolve));
    })
    .catch(() => {});
  announce();
  return {
    watch: (event) => (own ? own.watch(event) : post({ type: "watch", event })),
    reopen: () => (own ? own.reopen() : post({ type: "reopen" })),
    leave() {
      quit.abort();
      own?.close();
      own = null;
      release();
      channel.close();
    },
  };
}

function sharedLine(first: string, hooks: StreamHooks): EventLine {
  let token = first;
  const events = new Set<string>();
  let member: Membership | null = null;
  // Whether this tab heard a stream before, through whichever tab held it: the next one it hears
  // follows a gap, whether the holder changed, the tab came back or the line dropped.
  let heard = false;
  const tab: MemberHooks = {
    deliver: (event, data) => hooks.deliver(event, data),
    opened() {
      hooks.opened(heard);
      heard = true;
    },
    failed: (closed) => hooks.failed(closed),
  };
  // A tab closed or put aside hands the stream on; one brought back joins again.
  window.addEventListener("pagehide", () => {
    member?.leave();
    member = null;
  });
  window.addEventListener("pageshow", (e) => {
    if (e.persisted && events.size > 0 && !member)
      member = join(token, events, tab);
  });
  return {
    watch(event) {
      if (events.has(event)) return;
      events.add(event);
      if (member) member.watch(event);
      else member = join(token, events, tab);
    },
    use(next) {
      token = next;
      if (!member) return;
      member.leave();
      member = join(token, events, tab);
    },
    reopen: () => member?.reopen(),
    close() {
      member?.leave();
      member = null;
    },
  };
}

const sharable = () =>
  typeof BroadcastChannel !== "undefined" &&
  typeof navigator !== "undefined" &&
  navigator.locks !== undefined;

/** The page's line to the program's events: one stream for all the browser's tabs where it can. */
export function pageEventLine(first: string, hooks: StreamHooks): EventLine {
  return sharable() ? sharedLine(first, hooks) : eventLine(first, hooks);
}
