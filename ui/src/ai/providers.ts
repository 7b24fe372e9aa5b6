// One POST per call to the chosen provider, without streaming, retries or time-outs.

export interface ChatMessage {
  role: "user";
  content: string;
}

export interface ProviderRequest {
  url: string;
  headers: Record<string, string>;
  body: string;
  /** Where the answer's text sits in the provider's JSON. */
  answerPath: (string | number)[];
  errorPrefix: string;
}

export const ANTHROPIC_URL = "https://api.anthropic.com/v1/messages";
export const OPENAI_URL = "https://api.openai.com/v1/chat/completions";
const MAX_TOKENS = 4096;

export function anthropicRequest(
  key: string,
  model: string,
  system: string,
  messages: ChatMessage[],
): ProviderRequest {
  return {
    url: ANTHROPIC_URL,
    headers: {
      "x-api-key": key,
      "anthropic-version": "2023-06-01",
      "content-type": "application/json",
      // Anthropic answers a page's call only with this header.
      "anthropic-dangerous-direct-browser-access": "true",
    },
    body: JSON.stringify({ model, max_tokens: MAX_TOKENS, system, messages }),
    answerPath: ["content", 0, "text"],
    errorPrefix: "Claude API ",
  };
}

export function openAiRequest(
  key: string,
  model: string,
  system: string,
  messages: ChatMessage[],
): ProviderRequest {
  return {
    url: OPENAI_URL,
    headers: {
      Authorization: `Bearer ${key}`,
      "content-type": "application/json",
    },
    body: JSON.stringify({
      model,
      max_tokens: MAX_TOKENS,
      messages: [{ role: "system", content: system }, ...messages],
    }),
    answerPath: ["choices", 0, "message", "content"],
    errorPrefix: "OpenAI API ",
  };
}

/** The URL is used as the user typed it, a trailing slash included. */
export function ollamaRequest(
  ollamaUrl: string,
  model: string,
  system: string,
  messages: ChatMessage[],
): ProviderRequest {
  return {
    url: `${ollamaUrl}/api/chat`,
    headers: { "content-type": "application/json" },
    body: JSON.stringify({
      model,
      stream: false,
      messages: [{ role: "system", content: system }, ...messages],
    }),
    answerPath: ["message", "content"],
    errorPrefix: "Ollama ",
  };
}

function textAt(value: unknown, path: (string | number)[]): string {
  let here: unknown = value;
  for (const step of path) {
    if (here === null || typeof here !== "object") return "";
    here = (here as Record<string | number, unknown>)[step];
  }
  return typeof here === "string" ? here : "";
}

/** A provider may echo the key in its refusal; it never reaches the chat. */
function withoutKey(text: string, key: string): string {
  return key ? text.split(key).join("[key]") : text;
}

export async function sendProviderRequest(
  request: ProviderRequest,
  key = "",
): Promise<string> {
  const response = await fetch(request.url, {
    method: "POST",
    headers: request.headers,
    body: request.body,
  });
  if (!response.ok) {
    let detail: string;
    try {
      detail = await response.text();
    } catch {
      detail = response.statusText;
    }
    throw new Error(
      withoutKey(`${request.errorPrefix}${response.status}: ${detail}`, key),
    );
  }
  return textAt(await response.json(), request.answerPath);
}

export const callAnthropic = (
  key: string,
  model: string,
  system: string,
  messages: ChatMessage[],
) => sendProviderRequest(anthropicRequest(key, model, system, messages), key);

export const callOpenAi = (
  key: string,
  model: string,
  system: string,
  messages: ChatMessage[],
) => sendProviderRequest(openAiRequest(key, model, system, messages), key);

export const callOllama = (
  ollamaUrl: string,
  model: string,
  system: string,
  messages: ChatMessage[],
) => sendProviderRequest(ollamaRequest(ollamaUrl, model, system, messages));

export function callAiProvider(
  provider: string,
  key: string,
  model: string,
  ollamaUrl: string,
  system: string,
  messages: ChatMessage[],
): Promise<string> {
  if (provider === "OpenAI") return callOpenAi(key, model, system, messages);
  if (provider === "Ollama")
    return callOllama(ollamaUrl, model, system, messages);
  return callAnthropic(key, model, system, messages);
}
