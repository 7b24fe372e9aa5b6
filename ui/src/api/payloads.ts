// Event payloads come from the loopback server, which relays whatever was posted: read only
// what has the expected shape, and give null for anything else.

export interface BlueprintReceived {
  project: string;
  blueprint: string;
  blueprint_id: string;
  functions: number;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The Blueprint id of a "functions-changed" payload; null when missing, empty or not a text. */
export function readFunctionsChanged(payload: unknown): string | null {
  if (!isObject(payload)) return null;
  const id = payload.blueprint_id;
  return typeof id === "string" && id !== "" ? id : null;
}

export function readBlueprintReceived(
  payload: unknown,
): BlueprintReceived | null {
  if (!isObject(payload)) return null;
  const { project, blueprint, blueprint_id, functions } = payload;
  if (
    typeof project !== "string" ||
    typeof blueprint !== "string" ||
    typeof blueprint_id !== "string" ||
    typeof functions !== "number"
  )
    return null;
  return { project, blueprint, blueprint_id, functions };
}

/** Whether a "canvas-update" payload concerns the function shown: one naming none concerns all. */
export function canvasUpdateConcerns(
  payload: unknown,
  shown: string | null,
): boolean {
  const target = isObject(payload) ? payload.function_id : undefined;
  return target === undefined || target === null || target === shown;
}
