// A small stand-in for the editor plug-in's own HTTP server, on loopback: it answers GET /ping
// and POST /apply, keeps what it was sent, and answers /apply as the test tells it.
import { createServer } from "node:http";

export async function startFakePlugin() {
  const received = [];
  const state = { status: 200, body: "{}" };
  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      if (req.method === "GET" && req.url === "/ping") {
        res.writeHead(200).end("pong");
      } else if (req.method === "POST" && req.url === "/apply") {
        received.push(body);
        res
          .writeHead(state.status, { "Content-Type": "text/plain" })
          .end(state.body);
      } else {
        res.writeHead(404).end();
      }
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    port: server.address().port,
    received,
    answerWith(status, body) {
      state.status = status;
      state.body = body;
    },
    stop: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}
