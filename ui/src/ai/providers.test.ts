import { afterEach, describe, expect, it, vi } from "vitest";
import {
  callAiProvider,
  type ChatMessage,
  type ProviderRequest,
} from "./providers";

const MESSAGES: ChatMessage[] = [{ role: "user", content: "Why?" }];

interface Seen {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string;
}

function answerWith(status: number, body: string) {
  const seen: Seen[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit) => {
      seen.push({
        url,
        method: String(init.method),
        headers: init.headers as Record<string, string>,
        body: String(init.body),
      });
      return new Response(body, { status });
    }),
  );
  return seen;
}

afterEach(() => vi.unstubAllGlobals());

const call = (provider: string, url = "http://localhost:11434") =>
  callAiProvider(provider, "sk-secret", "m-1", url, "SYS", MESSAGES);

describe("callAiProvider builds each provider's request", () => {
  const cases: {
    provider: string;
    ollamaUrl?: string;
    url: string;
    headers: ProviderRequest["headers"];
    body: string;
    answer: unknown;
  }[] = [
    {
      provider: "Claude",
      url: "https://api.anthropic.com/v1/messages",
      headers: {
        "x-api-key": "sk-secret",
        "anthropic-version": "2023-06-01",
        "content-type": "application/json",
        "anthropic-dangerous-direct-browser-access": "true",
      },
      body: '{"model":"m-1","max_tokens":4096,"system":"SYS","messages":[{"role":"user","content":"Why?"}]}',
      answer: { content: [{ type: "text", text: "because" }] },
    },
    {
      // Any provider id but the other two goes to Anthropic.
      provider: "Gemini",
      url: "https://api.anthropic.com/v1/messages",
      headers: {
        "x-api-key": "sk-secret",
        "anthropic-version": "2023-06-01",
        "content-type": "application/json",
        "anthropic-dangerous-direct-browser-access": "true",
      },
      body: '{"model":"m-1","max_tokens":4096,"system":"SYS","messages":[{"role":"user","content":"Why?"}]}',
      answer: { content: [{ text: "because" }] },
    },
    {
      provider: "OpenAI",
      url: "https://api.openai.com/v1/chat/completions",
      headers: {
        Authorization: "Bearer sk-secret",
        "content-type": "application/json",
      },
      body: '{"model":"m-1","max_tokens":4096,"messages":[{"role":"system","content":"SYS"},{"role":"user","content":"Why?"}]}',
      answer: { choices: [{ message: { content: "because" } }] },
    },
    {
      provider: "Ollama",
      url: "http://localhost:11434/api/chat",
      headers: { "content-type": "application/json" },
      body: '{"model":"m-1","stream":false,"messages":[{"role":"system","content":"SYS"},{"role":"user","content":"Why?"}]}',
      answer: { message: { content: "because" } },
    },
    {
      provider: "Ollama",
      ollamaUrl: "http://127.0.0.1:9/",
      url: "http://127.0.0.1:9//api/chat",
      headers: { "content-type": "application/json" },
      body: '{"model":"m-1","stream":false,"messages":[{"role":"system","content":"SYS"},{"role":"user","content":"Why?"}]}',
      answer: { message: { content: "because" } },
    },
  ];
  it.each(cases)(
    "$provider to $url",
    async ({ provider, ollamaUrl, url, headers, body, answer }) => {
      const seen = answerWith(200, JSON.stringify(answer));
      await expect(call(provider, ollamaUrl)).resolves.toBe("because");
      expect(seen).toEqual([{ url, method: "POST", headers, body }]);
    },
  );
});

describe("answers and refusals", () => {
  const cases: {
    name: string;
    provider: string;
    status: number;
    body: string;
    result?: string;
    error?: string;
  }[] = [
    {
      name: "a missing answer path gives an empty text",
      provider: "OpenAI",
      status: 200,
      body: '{"choices":[]}',
      result: "",
    },
    {
      name: "a refused Anthropic call names its status and body",
      provider: "Claude",
      status: 401,
      body: '{"error":"invalid x-api-key"}',
      error: 'Claude API 401: {"error":"invalid x-api-key"}',
    },
    {
      name: "a refusal echoing the key does not carry it on",
      provider: "OpenAI",
      status: 401,
      body: "Incorrect API key provided: sk-secret",
      error: "OpenAI API 401: Incorrect API key provided: [key]",
    },
    {
      name: "Ollama's refusal",
      provider: "Ollama",
      status: 404,
      body: 'model "m-1" not found',
      error: 'Ollama 404: model "m-1" not found',
    },
  ];
  it.each(cases)("$name", async ({ provider, status, body, result, error }) => {
    answerWith(status, body);
    if (error !== undefined)
      await expect(call(provider)).rejects.toThrow(error);
    else await expect(call(provider)).resolves.toBe(result);
  });

  it("an answer that is not JSON rejects with the parser's error", async () => {
    answerWith(200, "<html>");
    await expect(call("Claude")).rejects.toBeInstanceOf(SyntaxError);
  });
});
