import { readStored } from "../store";

export const DEFAULT_PLUGIN_PORT = "7421";

/** The editor plug-in's port as the settings keep it. */
export function storedPluginPort(): string {
  return readStored("wv_plugin_port") ?? DEFAULT_PLUGIN_PORT;
}
