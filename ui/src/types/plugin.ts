export interface SendToUe5Input {
  function_id: string;
  blueprint_name: string;
  function_name: string;
  plugin_port: number;
}

/** The plug-in server's port in config.json, and the one it listens on until the next start. */
export interface ServerConfig {
  server_port: number;
  listening_port: number;
}

export interface SendResult {
  ok: boolean;
  error: string | null;
  debug_payload: string;
}

/** Payload of the "blueprint-received" event. */
export interface BlueprintReceivedEvent {
  blueprint: string;
  blueprint_id: string;
  functions: number;
  project: string;
}
