import { readFileSync } from "node:fs";
import { chromium } from "playwright-core";
import { startProgram } from "./program.mjs";
const program = await startProgram();
const extra = (process.env.FLAGS ?? "").split(" ").filter(Boolean);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium-headless-shell", ignoreDefaultArgs: ["--hide-scrollbars"],
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--font-render-hinting=slight", ...extra] });
const n = Number(process.argv[2] ?? 10);
const stat = () => { const [, u, ni, s, , , q, sq] = readFileSync("/proc/stat", "utf8").split("\n")[0].split(/\s+/).map(Number); return { u: u + ni, s: s + q + sq }; };
const boot = async () => { const c = await browser.newContext({ viewport: { width: 1280, height: 800 } }); const p = await c.newPage(); await p.goto(program.url); await p.getByRole("list", { name: "Projects" }).waitFor(); await c.close(); };
await boot();
const a = stat(); const t = performance.now();
for (let i = 0; i < n; i++) await boot();
const b = stat();
console.log(`${process.env.FLAGS ?? ""}: wall ${((performance.now() - t) / n).toFixed(0)} ms, user ${((b.u - a.u) / n / 100).toFixed(2)} s, sys ${((b.s - a.s) / n / 100).toFixed(2)} s`);
await browser.close(); await program.stop();
