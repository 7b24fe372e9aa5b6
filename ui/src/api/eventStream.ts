// One stream of the program's events, opened at its first event asked for, with the token given
// last. The tab that holds the stream for all the browser's tabs opens it (sharedEvents.ts), or
// each tab its own where the browser cannot share it.

/** What a stream tells its holder. */
export interface StreamHooks {
  deliver(event: string, data: string): void;
  /**
   * The stream opened; `resumed` when an earlier one was heard before it, so that events sent
   * between the two never arrived.
   */
  opened(resumed: boolean): void;
  /** The stream dropped or could not open; `closed` when the browser will not retry it. */
  failed(closed: boolean): void;
}

export interface EventLine {
  /** Passes `event` on from now on, opening the stream at the first one. */
  watch(event: string): void;
  /** Opens the stream again with `token` when it is open; else the next open uses it. */
  use(token: string): void;
  /** Opens the stream again when the browser gave it up. */
  reopen(): void;
  close(): void;
}

export function eventLine(first: string, hooks: StreamHooks): EventLine {
  let token = first;
  let source: EventSource | null = null;
  let heard = false;
  const events = new Set<string>();
  const forward = (stream: EventSource, event: string) =>
    stream.addEventListener(event, (e) => {
      if (stream === source) hooks.deliver(event, (e as MessageEvent).data);
    });
  const open = () => {
    source?.close();
    const stream = new EventSource(`/events?token=${token}`);
    source = stream;
    stream.addEventListener("open", () => {
      if (stream !== source) return;
      hooks.opened(heard);
      heard = true;
    });
    stream.addEventListener("error", () => {
      if (stream === source)
        hooks.failed(stream.readyState === EventSource.CLOSED);
    });
    for (const event of events) forward(stream, event);
  };
  return {
    watch(event) {
      if (events.has(event)) return;
      events.add(event);
      if (source) forward(source, event);
      else open();
    },
    use(next) {
      token = next;
      if (source) open();
    },
    reopen() {
      if (source?.readyState === EventSource.CLOSED) open();
    },
    close() {
      source?.close();
      source = null;
    },
  };
}
