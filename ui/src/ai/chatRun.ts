// One chat request from the user's text to its answer. A run writes only into the messages it
// appended itself, found by their ids, so runs that overlap, and an apply during a run, never
// write into one another's messages.
import { resolveNodes } from "../api";
import { extractBglBlock } from "./aiBgl";
import { designerPrompt, INTENT_PROMPT, PLAIN_SYSTEM_PROMPT } from "./prompts";
import { callAiProvider } from "./providers";
import { loadAiSettings, loadProviderKey, type AiSettings } from "./settings";

export type ChatRole = "user" | "ai" | "system";

export interface ChatEntry {
  id: number;
  role: ChatRole;
  text: string;
  loading?: boolean;
  bgl?: string;
  model?: string;
}

export type ChatContent = Omit<ChatEntry, "id">;

export interface ChatSink {
  /** Adds a message at the end of the list and answers its id. */
  append: (content: ChatContent) => number;
  /** Replaces the message with this id, wherever it now stands. */
  replace: (id: number, content: ChatContent) => void;
}

/** The function the chat works on: its name without the AI tag, and its cached text. */
export interface AttachedFunction {
  name: string;
  context: string | null;
}

const progress = (text: string): ChatContent => ({
  role: "ai",
  text,
  loading: true,
});
const errorText = (prefix: string, error: unknown) =>
  `${prefix}${String(error)}`;

export function keyHint(provider: string): string {
  return `⚙ Set your ${provider} API key in Settings → AI first.`;
}

/** Intent and node names of the first phase's answer; throws when its braces hold no JSON. */
export function readIntent(answer: string): {
  intent: unknown;
  nodes: string[];
} {
  const start = answer.indexOf("{");
  const end = answer.lastIndexOf("}");
  if (start < 0 || end < start) return { intent: "generate", nodes: [] };
  const parsed: unknown = JSON.parse(answer.slice(start, end + 1));
  const record =
    parsed !== null && typeof parsed === "object"
      ? (parsed as Record<string, unknown>)
      : {};
  const nodes = Array.isArray(record.nodes)
    ? record.nodes.filter((n): n is string => typeof n === "string")
    : [];
  return { intent: record.intent ?? "generate", nodes };
}

export function functionContext(fn: AttachedFunction): string {
  return fn.context !== null
    ? `\n\nFunction "${fn.name}":\n${fn.context}`
    : `\n\nFunction name: "${fn.name}" (no graph content available yet)`;
}

export async function runChat(
  text: string,
  attached: AttachedFunction | null,
  sink: ChatSink,
): Promise<void> {
  const settings = loadAiSettings();
  let key = "";
  if (settings.provider !== "Ollama") {
    key = (await loadProviderKey(settings.provider)) ?? "";
    if (!key) {
      sink.append({ role: "system", text: keyHint(settings.provider) });
      return;
    }
  }
  const ask = (system: string, content: string) =>
    callAiProvider(
      settings.provider,
      key,
      settings.model,
      settings.ollamaUrl,
      system,
      [{ role: "user", content }],
    );
  const id = sink.append(progress("…"));
  const answer = async (system: string, content: string) => {
    try {
      const reply = await ask(system, content);
      sink.replace(id, { role: "ai", text: reply, model: settings.model });
    } catch (error) {
      sink.replace(id, { role: "ai", text: errorText("Error: ", error) });
    }
  };

  if (!attached) return answer(PLAIN_SYSTEM_PROMPT, text);

  let nodes: string[];
  try {
    const intent = readIntent(await ask(INTENT_PROMPT, text));
    if (intent.intent === "question" || intent.nodes.length === 0)
      return answer(PLAIN_SYSTEM_PROMPT + functionContext(attached), text);
    nodes = intent.nodes;
  } catch (error) {
    sink.replace(id, {
      role: "ai",
      text: errorText("Error in Phase 1: ", error),
    });
    return;
  }
  await generate(text, attached.name, nodes, id, sink, settings, ask);
}

async function generate(
  text: string,
  functionName: string,
  nodes: string[],
  id: number,
  sink: ChatSink,
  settings: AiSettings,
  ask: (system: string, content: string) => Promise<string>,
): Promise<void> {
  sink.replace(
    id,
    progress(`Resolving ${nodes.length} nodes: ${nodes.join(", ")}…`),
  );
  let resolved;
  try {
    resolved = await resolveNodes(nodes);
  } catch (error) {
    sink.replace(id, { role: "ai", text: errorText("Resolve error: ", error) });
    return;
  }
  const found = resolved.filter((r) => r.found).length;
  sink.replace(
    id,
    progress(`Resolved ${found}/${nodes.length} nodes. Generating BGL…`),
  );
  let bgl: string;
  try {
    const reply = await ask(
      designerPrompt(resolved, functionName),
      `${text}\n\nFunction name: ${functionName}`,
    );
    bgl = extractBglBlock(reply) ?? reply.trim();
  } catch (error) {
    sink.replace(id, {
      role: "ai",
      text: errorText("Error in Phase 2: ", error),
    });
    return;
  }
  sink.replace(id, { role: "ai", text: bgl, bgl, model: settings.model });
}
