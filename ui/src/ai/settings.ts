// The assistant's settings, read from browser storage on every call, and the provider key, read
// from the back end's key store on every call: neither is kept anywhere in the page.
import { readStored } from "../store";
import { DEFAULT_OLLAMA_URL } from "../shell/aiModels";
import { loadApiKey } from "../shell/providerKeys";

export interface AiSettings {
  provider: string;
  model: string;
  ollamaUrl: string;
}

export const DEFAULT_AI_MODEL = "claude-sonnet-4-6";

/** A stored value is used as it stands, even empty; only an absent key gives the default. */
export function loadAiSettings(): AiSettings {
  return {
    provider: readStored("wv_ai_provider") ?? "Claude",
    model: readStored("wv_ai_model") ?? DEFAULT_AI_MODEL,
    ollamaUrl: readStored("wv_ollama_url") ?? DEFAULT_OLLAMA_URL,
  };
}

/** The stored key, null when none, "" when the key store cannot be read. */
export const loadProviderKey = (provider: string): Promise<string | null> =>
  loadApiKey(provider);
