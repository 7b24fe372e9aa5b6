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

// The program listens within a second on a quiet machine. Test files start their programs side
// by side, each beside its own browser, on a machine that may be busy besides: the limit only
// tells a program that hangs from one that starts slowly.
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

const LISTENING_LINE = /\[Wirevane\] HTTP server listening on /;
const PORT_TAKEN = /failed to bind to 127\.0\.0\.1:\d+: Address already in use/;

export async function startProgram({ home } = {}) {
  const root = home ?? mkdtempSync(join(tmpdir(), "wirevane-e2e-"));
  if (home) return run(root);
  const dataDir = join(root, "data", "com.wirevane.app");
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  for (let attempt = 1; ; attempt++) {
    const config = JSON.stringify({ server_port: await freePort() });
    writeFileSync(join(dataDir, "config.json"), config);
    try {
      return await run(root);
    } catch (error) {
      // The port found free was taken before the program could bind it (another test's
      // connection got it as its own): another is chosen.
      if (attempt === 3 || !PORT_TAKEN.test(error.message)) throw error;
    }
  }
}

// The program started on the folders under `root`, once its page and its plug-in server listen.
async function run(root) {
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
      () => reject(new Error(`not listening; stderr:\n${log}`)),
      START_LIMIT_MS,
    );
    child.stderr.on("data", (chunk) => {
      log += chunk;
      const match = PAGE_LINE.exec(log);
      if (match && LISTENING_LINE.test(log)) {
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
// burst of posted Blueprints would keep them all busy reloading beside the page under test. A
// tab lent by `reusedPage` is instead put back as a new one and kept for the next test.
export function programPerFile() {
  const session = { program: null, browser: null, lent: [], spare: [] };
  before(async () => {
    session.program = await startProgram();
    session.browser = await launchBrowser();
  });
  afterEach(async () => {
    for (const lent of [...session.lent]) await handBack(session, lent);
    const kept = new Set(session.spare.map(({ page }) => page.context()));
    for (const context of session.browser?.contexts() ?? [])
      if (!kept.has(context)) await context.close();
  });
  after(async () => {
    await session.browser?.close();
    await session.program?.stop();
  });
  return session;
}

/**
 * A tab of its own context for a test, one an earlier test of the file left when there is one:
 * loading the program's page again in a tab that has run it costs a third of a new tab's start.
 * It comes as a new tab would: blank, its origin's storage, permissions, routes and the
 * listeners tests added cleared, with the viewport asked for. Closed by its test without options,
 * it leaves the page as closing would and is kept for the next test.
 */
export async function reusedPage(session, viewport) {
  let lent = session.spare.pop();
  if (lent) {
    const size = lent.page.viewportSize();
    if (size?.width !== viewport.width || size?.height !== viewport.height)
      await lent.page.setViewportSize(viewport);
  } else {
    const page = await session.browser.newPage({ viewport });
    const own = page.eventNames().map((name) => [name, page.listeners(name)]);
    lent = { page, own: new Map(own), close: page.close.bind(page) };
    page.close = (options) =>
      options ? lent.close(options) : handBack(session, lent);
  }
  session.lent.push(lent);
  return lent.page;
}

// Takes a lent tab back once: kept for the next test when it can be put back, closed otherwise.
async function handBack(session, lent) {
  const at = session.lent.indexOf(lent);
  if (at < 0) return;
  session.lent.splice(at, 1);
  if (await putBack(session, lent)) session.spare.push(lent);
  else if (!lent.page.isClosed()) await lent.close();
}

// Puts a lent tab back as a new one; false when it cannot be (closed, crashed, held by a dialog).
async function putBack(session, { page, own }) {
  if (page.isClosed()) return false;
  try {
    for (const name of page.eventNames())
      for (const listener of page.listeners(name))
        if (!own.get(name)?.includes(listener)) page.off(name, listener);
    const context = page.context();
    for (const other of context.pages())
      if (other !== page) await other.close();
    await page.unrouteAll({ behavior: "ignoreErrors" });
    await context.unrouteAll({ behavior: "ignoreErrors" });
    await context.clearPermissions();
    // A page holding unsaved text asks before it is left, as closing its tab does not.
    const leave = (dialog) => void dialog.accept().catch(() => {});
    page.on("dialog", leave);
    await page.goto("about:blank", { timeout: 10_000 });
    page.off("dialog", leave);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Storage.clearDataForOrigin", {
      origin: new URL(session.program.url).origin,
      storageTypes: "all",
    });
    await cdp.detach();
    for (const key of ["Shift", "Control", "Alt", "Meta"])
      await page.keyboard.up(key);
    await page.mouse.up();
    return true;
  } catch {
    return false;
  }
}
