// Holds the program's event stream for every tab of this browser on the page. A browser opens
// at most six connections to one host, and a stream keeps its connection for good: held by each
// tab, six tabs would leave no connection for any call. Tabs on one token share one stream.
import { eventLine, type EventLine } from "./eventStream";
import type { FromTab, ToTab } from "./sharedEvents";

interface Shared {
  line: EventLine;
  ports: Set<MessagePort>;
  open: boolean;
}

const byToken = new Map<string, Shared>();
const tokenOf = new Map<MessagePort, string>();

const tell = (ports: Iterable<MessagePort>, message: ToTab) => {
  for (const port of ports) port.postMessage(message);
};

function leave(port: MessagePort) {
  const token = tokenOf.get(port);
  if (token === undefined) return;
  tokenOf.delete(port);
  const shared = byToken.get(token);
  if (!shared) return;
  shared.ports.delete(port);
  if (shared.ports.size > 0) return;
  shared.line.close();
  byToken.delete(token);
}

function streamOf(token: string): Shared {
  const known = byToken.get(token);
  if (known) return known;
  const ports = new Set<MessagePort>();
  const shared: Shared = {
    ports,
    open: false,
    line: eventLine(token, {
      deliver: (event, data) => tell(ports, { type: "event", event, data }),
      opened: () => {
        shared.open = true;
        tell(ports, { type: "open" });
      },
      failed: (closed) => {
        shared.open = false;
        tell(ports, { type: "error", closed });
      },
    }),
  };
  byToken.set(token, shared);
  return shared;
}

function serve(port: MessagePort, message: FromTab) {
  if (message.type === "leave") return leave(port);
  if (message.type === "use") {
    leave(port);
    const shared = streamOf(message.token);
    shared.ports.add(port);
    tokenOf.set(port, message.token);
    for (const event of message.events) shared.line.watch(event);
    if (shared.open) port.postMessage({ type: "open" } satisfies ToTab);
    return;
  }
  const token = tokenOf.get(port);
  const shared = token === undefined ? undefined : byToken.get(token);
  if (!shared) return;
  if (message.type === "watch") shared.line.watch(message.event);
  else shared.line.reopen();
}

(self as unknown as { onconnect: (e: MessageEvent) => void }).onconnect = (
  e,
) => {
  const port = e.ports[0];
  port.onmessage = (m: MessageEvent<FromTab>) => serve(port, m.data);
  port.start();
};
