// The providers' keys live in the back end's protected store, never in browser storage.
import { invoke } from "../api";

/** Stores the key (an empty key removes it); a failure is silent. */
export async function saveApiKey(provider: string, key: string): Promise<void> {
  try {
    await invoke<null>("save_api_key", { provider, key });
  } catch {
    // The field keeps the text; nothing else can be done about it.
  }
}

/** The stored key, null when none, "" when it cannot be read. */
export async function loadApiKey(provider: string): Promise<string | null> {
  try {
    return await invoke<string | null>("load_api_key", { provider });
  } catch {
    return "";
  }
}
