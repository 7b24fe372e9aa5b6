export type AiProvider = "Claude" | "OpenAI" | "Ollama";

export const AI_PROVIDERS: AiProvider[] = ["Claude", "OpenAI", "Ollama"];

/** Each provider's model presets; the first is its default. */
export const MODEL_PRESETS: Record<AiProvider, string[]> = {
  Claude: ["claude-sonnet-4-5", "claude-opus-4-5", "claude-haiku-4-5"],
  OpenAI: ["gpt-4o", "gpt-4o-mini", "gpt-4-turbo"],
  Ollama: ["llama3", "mistral", "codellama"],
};

export const CUSTOM_MODEL_PLACEHOLDER: Record<AiProvider, string> = {
  Claude: "e.g. claude-opus-4-7",
  OpenAI: "e.g. gpt-4.5-turbo",
  Ollama: "e.g. llama3, mistral...",
};

export const KEY_PLACEHOLDER: Record<Exclude<AiProvider, "Ollama">, string> = {
  Claude: "sk-ant-...",
  OpenAI: "sk-...",
};

export const DEFAULT_OLLAMA_URL = "http://localhost:11434";

/**
 * The model to keep when the user picks another provider: the current one when it is among the
 * new provider's presets, else the new provider's default. Opening the tab changes nothing, so a
 * custom model survives.
 */
export function modelForProvider(provider: AiProvider, model: string): string {
  return MODEL_PRESETS[provider].includes(model)
    ? model
    : MODEL_PRESETS[provider][0];
}
