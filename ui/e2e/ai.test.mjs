// The AI assistant end to end: every provider is answered by the test itself, by request routing
// in the browser or by a loopback stand-in for a local Ollama server.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { programPerFile } from "./program.mjs";
import { command, postToPlugin } from "./sidebarClient.mjs";
import { eventually } from "./waits.mjs";

const session = programPerFile();
const ANTHROPIC = "https://api.anthropic.com/v1/messages";
const OPENAI = "https://api.openai.com/v1/chat/completions";
const PLAIN_PROMPT =
  "You are a helpful assistant for Unreal Engine 5 Blueprint development. Answer clearly and concisely.";

/**
 * Answers one provider address with `reply(request body, call number)`; answers its preflight
 * as the provider does. Keeps every call's headers and body.
 */
async function routeProvider(context, url, reply) {
  const calls = [];
  await context.route(url, async (route) => {
    const request = route.request();
    const cors = {
      "access-control-allow-origin": "*",
      "access-control-allow-methods": "POST",
      "access-control-allow-headers":
        request.headers()["access-control-request-headers"] ?? "*",
    };
    if (request.method() === "OPTIONS")
      return route.fulfill({ status: 204, headers: cors });
    const body = JSON.parse(request.postData());
    calls.push({ headers: request.headers(), body });
    const { status = 200, json, text } = await reply(body, calls.length);
    await route.fulfill({
      status,
      headers: { ...cors, "content-type": "application/json" },
      body: text ?? JSON.stringify(json),
    });
  });
  return calls;
}

const claudeText = (text) => ({ json: { content: [{ type: "text", text }] } });

async function openPage(storage = {}) {
  const context = await session.browser.newContext({
    viewport: { width: 1400, height: 900 },
  });
  await context.route("**/version.json", (route) => route.abort());
  await context.addInitScript((values) => {
    for (const [k, v] of Object.entries(values)) localStorage.setItem(k, v);
  }, storage);
  const page = await context.newPage();
  const consoleText = [];
  page.on("console", (m) => consoleText.push(m.text()));
  const listening = page.waitForResponse((r) => r.url().includes("/events"));
  await page.goto(session.program.url);
  await listening;
  return { context, page, consoleText };
}

const chat = (page) => page.getByRole("complementary", { name: "AI Chat" });
const input = (page) => chat(page).getByRole("textbox", { name: "Message" });
const messages = (page) =>
  chat(page)
    .getByRole("log", { name: "Messages" })
    .locator("[data-message-role]");

async function openChat(page) {
  await page.getByRole("button", { name: "AI Chat", exact: true }).click();
  await chat(page).waitFor();
}

async function send(page, text) {
  await input(page).fill(text);
  await input(page).press("Enter");
}

/** Each message as "role: text" (a BGL answer shows its block and buttons). */
async function transcript(page) {
  return messages(page).evaluateAll((els) =>
    els.map(
      (el) =>
        `${el.dataset.messageRole}: ${el.lastElementChild.innerText.trim()}`,
    ),
  );
}

async function saveKey(provider, key) {
  await command(session.program, "save_api_key", { provider, key });
}

test("a question is answered, sent as the provider expects, and shown as text", async () => {
  await saveKey("Claude", "sk-ant-e2e-1");
  const { context, page, consoleText } = await openPage();
  const calls = await routeProvider(context, ANTHROPIC, () =>
    claudeText('A Branch picks a path. <img src=x onerror="window.__hit=1">'),
  );
  await openChat(page);
  await chat(page)
    .getByText("Ask anything, or use @ to attach a function for BGL generation")
    .waitFor();
  await send(page, "  What is a Branch?  ");
  await chat(page)
    .getByText("A Branch picks a path.", { exact: false })
    .waitFor();

  assert.equal(calls.length, 1);
  const { headers, body } = calls[0];
  assert.equal(headers["x-api-key"], "sk-ant-e2e-1");
  assert.equal(headers["anthropic-version"], "2023-06-01");
  assert.equal(headers["anthropic-dangerous-direct-browser-access"], "true");
  assert.equal(headers["content-type"], "application/json");
  assert.deepEqual(body, {
    model: "claude-sonnet-4-6",
    max_tokens: 4096,
    system: PLAIN_PROMPT,
    messages: [{ role: "user", content: "What is a Branch?" }],
  });
  assert.deepEqual(await transcript(page), [
    "user: What is a Branch?",
    'ai: A Branch picks a path. <img src=x onerror="window.__hit=1">',
  ]);
  assert.equal(await chat(page).locator("img").count(), 0);

  // The key is read from the back end for the call and kept nowhere in the page.
  const stored = await page.evaluate(() => JSON.stringify({ ...localStorage }));
  assert.ok(!stored.includes("sk-ant-e2e-1"));
  assert.ok(!consoleText.some((t) => t.includes("sk-ant-e2e-1")));
  await context.close();
});

test("a missing key and a refused call show in the chat", async () => {
  const { context, page } = await openPage({ wv_ai_provider: "OpenAI" });
  const calls = await routeProvider(context, OPENAI, () => ({
    status: 401,
    text: '{"error":{"message":"Incorrect API key provided: sk-openai-e2e-2"}}',
  }));
  await openChat(page);
  await send(page, "hello");
  await chat(page)
    .getByText("⚙ Set your OpenAI API key in Settings → AI first.")
    .waitFor();
  assert.equal(calls.length, 0);

  await saveKey("OpenAI", "sk-openai-e2e-2");
  await send(page, "hello again");
  await chat(page)
    .getByText(/^Error: Error: OpenAI API 401: /)
    .waitFor();
  assert.equal(calls[0].headers.authorization, "Bearer sk-openai-e2e-2");
  const shown = (await transcript(page)).join("\n");
  assert.ok(!shown.includes("sk-openai-e2e-2"), shown);
  await saveKey("OpenAI", "");
  await context.close();
});

test("two overlapping sends each fill their own message", async () => {
  await saveKey("Claude", "sk-ant-e2e-1");
  const { context, page } = await openPage();
  let releaseFirst;
  const firstHeld = new Promise((resolve) => (releaseFirst = resolve));
  await routeProvider(context, ANTHROPIC, async (body) => {
    const asked = body.messages[0].content;
    if (asked === "first") await firstHeld;
    return claudeText(`answer to ${asked}`);
  });
  await openChat(page);
  await send(page, "first");
  await messages(page).nth(1).waitFor();
  await send(page, "second");
  await chat(page).getByText("answer to second").waitFor();
  releaseFirst();
  await chat(page).getByText("answer to first").waitFor();
  assert.deepEqual(await transcript(page), [
    "user: first",
    "ai: answer to first",
    "user: second",
    "ai: answer to second",
  ]);
  await context.close();
});

// A function as the plug-in sends it: an entry node and one call.
const HEAL = {
  name: "Heal",
  nodes: [
    {
      id: "heal-entry",
      node_type: "FEntry",
      name: "Heal",
      x: 0,
      y: 0,
      pins: [
        {
          id: "heal-then",
          name: "then",
          direction: "output",
          pin_type: "exec",
        },
      ],
    },
    {
      id: "heal-print",
      node_type: "F",
      name: "Old Print",
      x: 300,
      y: 0,
      pins: [
        {
          id: "heal-exec",
          name: "execute",
          direction: "input",
          pin_type: "exec",
        },
      ],
    },
  ],
  edges: [
    {
      from_node: "heal-entry",
      from_pin: "heal-then",
      to_node: "heal-print",
      to_pin: "heal-exec",
    },
  ],
};

async function postHealer(project) {
  const answer = await postToPlugin(session.program, "/blueprint", {
    project,
    blueprint: "BP_Healer",
    functions: [HEAL],
  });
  assert.equal(answer.status, 200, answer.body);
  const { blueprint_id } = JSON.parse(answer.body);
  const [fn] = await command(session.program, "list_functions", {
    blueprintId: blueprint_id,
  });
  return fn.id;
}

const sidebarRow = (page, name) =>
  page
    .getByRole("complementary", { name: "Sidebar" })
    .getByRole("treeitem", { name, exact: true });

// The answer writes one link at both of its ends.
const NEW_BGL = [
  "# BGL v2.0",
  "",
  '[Entry_1] FEntry "Heal"',
  '  out exec "then" -> PrintString_1.execute',
  '[PrintString_1] F "Print String"',
  '  in exec "execute"',
  '  out exec "then"',
  '  in S string "InString" <- Msg_1.Value',
  '[Msg_1] G "Message"',
  '  out S string "Value" -> PrintString_1.InString',
].join("\n");

test("an attached function gets new logic, applied to its graph and its canvas", async () => {
  await saveKey("Claude", "sk-ant-e2e-1");
  const { context, page } = await openPage();
  const calls = await routeProvider(context, ANTHROPIC, (body, n) =>
    n === 1
      ? claudeText('{"intent": "generate", "nodes": ["PrintString"]}')
      : claudeText(`Here:\n\`\`\`bgl\n${NEW_BGL}\n\`\`\``),
  );
  const functionId = await postHealer("Infirmary");
  await sidebarRow(page, "Heal").click();
  const canvas = page.locator(".react-flow");
  await canvas.getByText("Old Print").waitFor();

  await openChat(page);
  await chat(page).getByRole("button", { name: "Attach function" }).click();
  await chat(page)
    .getByText(
      'Ask anything about "Heal", or describe new logic to generate BGL',
    )
    .waitFor();
  await send(page, "Create logic that prints a message");
  const apply = chat(page).getByRole("button", { name: "↓ Apply to Canvas" });
  await apply.waitFor();

  assert.equal(calls.length, 2);
  assert.match(calls[0].body.system, /^You are a Blueprint assistant/);
  assert.match(
    calls[1].body.system,
    /^You are a Blueprint function designer for Unreal Engine 5\.\nCreate the function "Heal" using BGL v2\.0\./,
  );
  assert.equal(
    calls[1].body.messages[0].content,
    "Create logic that prints a message\n\nFunction name: Heal",
  );

  await apply.click();
  await chat(page).getByText("✓ Applied 3 nodes to canvas.").waitFor();
  await canvas.getByText("Print String").waitFor();
  await canvas.getByText("Old Print").waitFor({ state: "detached" });
  const graph = await command(session.program, "get_function_graph", {
    functionId,
  });
  assert.deepEqual(graph.nodes.map((n) => n.name).sort(), [
    "Heal",
    "Message",
    "Print String",
  ]);
  assert.equal(graph.edges.length, 2);
  await context.close();
});

// The answer as the BGL tab draws it, its arrows "→", with a link to a node it lacks or without.
const SHOWN_BGL = NEW_BGL.replaceAll(" -> ", " → ");
const GHOST_LINE = '  out exec "then" → Ghost_1.execute';
const applyCases = [
  {
    name: "arrows as the BGL tab draws them",
    bgl: SHOWN_BGL,
    said: "✓ Applied 3 nodes to canvas.",
  },
  {
    name: "a link to a node the answer lacks",
    bgl: SHOWN_BGL.replace('  out exec "then"\n', `${GHOST_LINE}\n`),
    said:
      "⚠ Applied 3 nodes to canvas; 1 line not read, so their wires are not on the canvas:\n" +
      'line 7: out exec "then" -> Ghost_1.execute',
  },
];

for (const { name, bgl, said } of applyCases) {
  test(`an applied answer with ${name} keeps every wire it reads, says what it left out, and the status bar counts the new nodes`, async () => {
    await saveKey("Claude", "sk-ant-e2e-1");
    const { context, page } = await openPage();
    await routeProvider(context, ANTHROPIC, (body, n) =>
      n === 1
        ? claudeText('{"intent": "generate", "nodes": ["PrintString"]}')
        : claudeText(`Here:\n\`\`\`bgl\n${bgl}\n\`\`\``),
    );
    const functionId = await postHealer(`Ward ${name}`);
    await sidebarRow(page, "Heal").click();
    const statusBar = page
      .getByRole("region", { name: "Blueprints" })
      .locator("footer");
    await statusBar.getByText("2 nodes").waitFor();

    await openChat(page);
    await chat(page).getByRole("button", { name: "Attach function" }).click();
    await send(page, "Create logic that prints a message");
    await chat(page).getByRole("button", { name: "↓ Apply to Canvas" }).click();
    const system = chat(page).locator('[data-message-role="system"]');
    await eventually(
      async () => {
        const shown = await system.allInnerTexts();
        // Each message begins with its sender's name.
        return shown.some((text) => text.trim().endsWith(`\n${said}`));
      },
      { what: `${JSON.stringify(said)} among the chat's messages` },
    );
    await statusBar.getByText("3 nodes").waitFor();
    const graph = await command(session.program, "get_function_graph", {
      functionId,
    });
    assert.equal(graph.nodes.length, 3);
    assert.equal(graph.edges.length, 2);
    await context.close();
  });
}

test('"Ask AI…" on a function and "→ Chat" on a node fill the chat input', async () => {
  const { context, page } = await openPage();
  await postHealer("Clinic");
  const heal = sidebarRow(page, "Heal");
  await heal.click({ button: "right" });
  await page.getByRole("menuitem", { name: "Ask AI…" }).click();
  const dialog = page.getByRole("dialog", { name: "Ask AI" });
  await dialog.getByText("BP_Healer / Heal").waitFor();
  const question = dialog.getByPlaceholder(
    "What would you like to ask about this function?",
  );
  // Loaded: the pseudocode switch is lit.
  await dialog
    .getByRole("button", { name: "Pseudocode", pressed: true })
    .waitFor();
  await question.fill("Why does it print?");
  await dialog.getByRole("button", { name: "→ Chat" }).click();
  await dialog.waitFor({ state: "detached" });
  const prompt = await input(page).inputValue();
  assert.match(
    prompt,
    /^Blueprint: BP_Healer\nFunction: Heal\n\n--- Pseudocode ---\n/,
  );
  assert.ok(
    prompt.endsWith("\n\n--- Question ---\nWhy does it print?"),
    prompt,
  );
  await eventually(() =>
    input(page).evaluate((el) => el === document.activeElement),
  );

  await heal.click();
  await page
    .locator(".react-flow")
    .getByText("Old Print")
    .click({ button: "right" });
  const menu = page.locator("#wv-node-ctx-menu");
  await menu
    .getByPlaceholder("Ask a question about this node...")
    .fill("What calls it?");
  await menu.getByRole("button", { name: "→ Chat" }).click();
  await menu.waitFor({ state: "detached" });
  const nodePrompt = await input(page).inputValue();
  assert.match(nodePrompt, /^--- Focus node ---\n\[OldPrint_\d+ \| type: /);
  assert.ok(nodePrompt.endsWith("\n\nQuestion: What calls it?"), nodePrompt);
  await context.close();
});

// Origins a local Ollama server accepts at its default settings.
const OLLAMA_ORIGINS = [
  /^https?:\/\/(localhost|127\.0\.0\.1|0\.0\.0\.0)(:\d+)?$/,
  /^(app|file|tauri|vscode-webview|vscode-file):\/\/.+/,
];

/** A stand-in for Ollama at its default settings: it refuses origins outside its allow-list. */
async function ollamaStandIn() {
  const seen = [];
  const server = createServer((req, res) => {
    const origin = req.headers.origin;
    if (origin !== undefined && !OLLAMA_ORIGINS.some((o) => o.test(origin))) {
      res.writeHead(403).end();
      return;
    }
    if (origin !== undefined) {
      res.setHeader("access-control-allow-origin", origin);
      res.setHeader("access-control-allow-headers", "content-type");
      res.setHeader("access-control-allow-methods", "POST");
    }
    if (req.method === "OPTIONS") return res.writeHead(204).end();
    let body = "";
    req.on("data", (c) => (body += c));
    req.on("end", () => {
      seen.push({ url: req.url, origin, body: JSON.parse(body) });
      res.writeHead(200, { "content-type": "application/json" });
      res.end(
        JSON.stringify({ message: { role: "assistant", content: "pong" } }),
      );
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, seen, url: `http://127.0.0.1:${server.address().port}` };
}

test("a local Ollama at its default settings answers the page, without a key", async () => {
  const ollama = await ollamaStandIn();
  try {
    const refused = await fetch(`${ollama.url}/api/chat`, {
      method: "POST",
      headers: { origin: "wirevane://app" },
      body: "{}",
    });
    assert.equal(refused.status, 403);

    const { context, page } = await openPage({
      wv_ai_provider: "Ollama",
      wv_ai_model: "llama3",
      wv_ollama_url: ollama.url,
    });
    await openChat(page);
    await send(page, "ping");
    await chat(page).getByText("pong", { exact: true }).waitFor();
    assert.equal(ollama.seen.length, 1);
    assert.equal(ollama.seen[0].url, "/api/chat");
    assert.equal(ollama.seen[0].origin, new URL(session.program.url).origin);
    assert.deepEqual(ollama.seen[0].body, {
      model: "llama3",
      stream: false,
      messages: [
        { role: "system", content: PLAIN_PROMPT },
        { role: "user", content: "ping" },
      ],
    });
    await context.close();
  } finally {
    ollama.server.close();
  }
});
