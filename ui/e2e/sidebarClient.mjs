// What the sidebar's end-to-end tests need besides the page: a client that posts to the
// plug-in server exactly as the editor plug-in does, and command calls through the browser
// host, as the page makes them.
import { request } from "node:http";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { eventually } from "./waits.mjs";

function pluginPort(program) {
  const config = join(program.home, "data", "com.wirevane.app", "config.json");
  return JSON.parse(readFileSync(config, "utf8")).server_port;
}

/** POSTs a JSON body to the plug-in server: no Origin header, Host 127.0.0.1:<port>. */
export async function postToPlugin(program, path, body) {
  // The server starts after the page line, on its own.
  await eventually(() => program.log().includes("HTTP server listening"), {
    what: "the plug-in server listening",
  });
  const text = typeof body === "string" ? body : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = request(
      {
        host: "127.0.0.1",
        port: pluginPort(program),
        path,
        method: "POST",
        headers: {
          "Content-Type": "application/json",
          "Content-Length": Buffer.byteLength(text),
        },
      },
      (res) => {
        let answer = "";
        res.on("data", (chunk) => (answer += chunk));
        res.on("end", () => resolve({ status: res.statusCode, body: answer }));
      },
    );
    req.on("error", reject);
    req.end(text);
  });
}

/** Calls a command as the page does; rejects with the command's error text. */
export async function command(program, name, args = {}) {
  const url = new URL(program.url);
  const token = /token=([0-9a-f]{64})/.exec(url.hash)[1];
  const response = await fetch(
    `${url.origin}/ipc/${encodeURIComponent(name)}`,
    {
      method: "POST",
      headers: { Authorization: `Bearer ${token}` },
      body: JSON.stringify(args),
    },
  );
  const answer = await response.json();
  if (response.status !== 200) throw new Error(answer);
  return answer;
}
