// Starts build/window_driver (the program's own window under a virtual display) in a home of its
// own, for the benchmarks and tests that drive the page in WebKitGTK. `run` sends the body of an
// async function to the page and answers its result, or a request of the driver's own (keys, the
// pointer, the display's selections) and its answer; `installProbe` puts a benchmark's page side
// there.
import { spawn } from "node:child_process";
import {
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { freePort } from "../ui/e2e/program.mjs";
import { eventually } from "../ui/e2e/waits.mjs";

/** Whether a live process (not one that has ended) runs with this home. */
function runsIn(home) {
  const mark = `HOME=${home}\0`;
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const state = readFileSync(`/proc/${pid}/stat`, "utf8");
      if (state.slice(state.lastIndexOf(")") + 2).startsWith("Z")) continue;
      if (readFileSync(`/proc/${pid}/environ`, "latin1").includes(mark))
        return true;
    } catch {
      // Gone, or another user's: neither writes in this home.
    }
  }
  return false;
}

export const DRIVER =
  process.env.WINDOW_DRIVER ??
  join(
    dirname(process.env.WIREVANE_BIN ?? "../build/wirevane"),
    "window_driver",
  );

export async function launchWindow(driver, size, homePrefix) {
  const home = mkdtempSync(join(tmpdir(), homePrefix));
  const dataDir = join(home, "data", "com.wirevane.app");
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  writeFileSync(
    join(dataDir, "config.json"),
    JSON.stringify({ server_port: await freePort() }),
  );
  const child = spawn(
    "xvfb-run",
    [
      "-a",
      "-s",
      "-screen 0 1920x1080x24",
      driver,
      String(size.width),
      String(size.height),
    ],
    {
      env: {
        ...process.env,
        HOME: home,
        XDG_DATA_HOME: join(home, "data"),
        XDG_CONFIG_HOME: join(home, "config"),
        XDG_CACHE_HOME: join(home, "cache"),
        GSETTINGS_BACKEND: "memory",
      },
      stdio: ["pipe", "pipe", "pipe"],
    },
  );
  let log = "";
  child.stderr.on("data", (chunk) => (log += chunk));
  const replies = createInterface({ input: child.stdout });
  const waiting = [];
  replies.on("line", (line) => waiting.shift()?.(JSON.parse(line)));
  const next = () => new Promise((resolve) => waiting.push(resolve));
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const ready = await Promise.race([
    next(),
    exited.then((code) => ({ exit: code })),
  ]);
  if (!ready.ready)
    throw new Error(`the window driver did not start (${ready.exit}):\n${log}`);
  const run = async (body) => {
    const reply = next();
    child.stdin.write(`${JSON.stringify(body)}\n`);
    const { value, error } = await reply;
    if (error) throw new Error(`in the window: ${error}`);
    return value;
  };
  return {
    program: { home, log: () => log },
    run,
    async stop() {
      child.stdin.end();
      await exited;
      // The web view's helper processes outlive the window for a moment, writing their caches.
      await eventually(() => !runsIn(home), {
        what: "the window's helper processes gone",
      });
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// The page's waits for the benchmarks' probes. Sent to the page as source text, so they use
// nothing from outside themselves.
function pageWaits() {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  // The frame after this one has started: what was drawn for it is on screen.
  const painted = async () => {
    await frame();
    await new Promise((r) => setTimeout(r, 0));
  };
  const until = async (done, limitMs = 120_000) => {
    const end = performance.now() + limitMs;
    while (!done()) {
      if (performance.now() > end) throw new Error(`timed out: ${done}`);
      await frame();
    }
  };
  return { frame, painted, until };
}

/** Installs the probe as window.__bench, called with the page's waits. */
export const installProbe = (host, probe) =>
  host.run(`window.__bench = (${probe})((${pageWaits})()); return true;`);
