// Starts the real program on the browser host with a temporary HOME and XDG folders, and opens
// its page in Debian's Chromium.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before } from "node:test";
import { chromium } from "playwright-core";

const PAGE_LINE =
  /\[Wirevane\] page at (http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]{64})/;

// The program prints its page line within a second on a quiet machine. Test files start their
// programs side by side, each beside its own browser, on a machine that may be busy besides: the
// limit only tells a program that hangs from one that starts slowly.
const START_LIMIT_MS = 120_000;

// A port that is free now, so programs started by test files running side by side do not
// contend for the plug-in server's default port.
export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

export async function startProgram({ home } = {}) {
  const root = home ?? mkdtempSync(join(tmpdir(), "wirevane-e2e-"));
  if (!home) {
    const dataDir = join(root, "data", "com.wirevane.app");
    mkdirSync(dataDir, { recursive: true, mode: 0o700 });
    const config = JSON.stringify({ server_port: await freePort() });
    writeFileSync(join(dataDir, "config.json"), config);
  }
  const env = {
    ...process.env,
    HOME: root,
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    DISPLAY: "",
    WAYLAND_DISPLAY: "",
  };
  const child = spawn(process.env.WIREVANE_BIN ?? "../build/wirevane", [], {
    env,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`no page line; stderr:\n${log}`)),
      START_LIMIT_MS,
    );
    child.stderr.on("data", (chunk) => {
      log += chunk;
      const match = PAGE_LINE.exec(log);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`program exited with ${code}:\n${log}`));
    });
  });
  return {
    url,
    home: root,
    log: () => log,
    async stop({ keepHome = false } = {}) {
      child.kill("SIGTERM");
      await new Promise((resolve) =>
        child.exitCode !== null ? resolve() : child.on("exit", resolve),
      );
      if (!keepHome) rmSync(root, { recursive: true, force: true });
    },
  };
}

// The tests drive Debian's headless shell of Chromium: the same engine as the browser, at a third
// of its processor time. Two of its defaults differ from the browser's and are set back: it hides
// scrollbars, which changes where lines wrap and how far a page key goes, and it hints glyphs
// fully, where the browser takes fontconfig's slight hinting; with both, its pixels are the
// browser's. The benchmarks measure against the browser a user runs.
const TEST_SHELL = "/usr/bin/chromium-headless-shell";
const BROWSER = "/usr/bin/chromium";

export async function launchBrowser({ full = false } = {}) {
  return chromium.launch({
    executablePath: full ? BROWSER : TEST_SHELL,
    ignoreDefaultArgs: full ? [] : ["--hide-scrollbars"],
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...(full ? [] : ["--font-render-hinting=slight"]),
    ],
  });
}

// One program and one browser for a whole test file: started before its first test, stopped
// after its last. The fields are set once the start-up has run. The pages a test opened close
// when it ends: left open, each would follow the catalogue events of every later test, and a
// burst of posted Blueprints would keep them all busy reloading beside the page under test.
export function programPerFile() {
  const session = { program: null, browser: null };
  before(async () => {
    session.program = await startProgram();
    session.browser = await launchBrowser();
  });
  afterEach(async () => {
    for (const context of session.browser?.contexts() ?? [])
      await context.close();
  });
  after(async () => {
    await session.browser?.close();
    await session.program?.stop();
  });
  return session;
}
