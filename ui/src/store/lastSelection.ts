import { readStored, removeStored, writeStored } from "./storage";

const PROJECT_KEY = "wv_active_project";
const FUNCTION_KEY = "wv_active_function";

function keep(key: string, id: string | null): void {
  if (id) writeStored(key, id);
  else removeStored(key);
}

/** Remembers the sidebar's selection; an empty or null id forgets its key. */
export function saveLastSelection(
  projectId: string | null,
  functionId: string | null,
): void {
  keep(PROJECT_KEY, projectId);
  keep(FUNCTION_KEY, functionId);
}

export function loadLastSelection(): {
  projectId: string | null;
  functionId: string | null;
} {
  return {
    projectId: readStored(PROJECT_KEY),
    functionId: readStored(FUNCTION_KEY),
  };
}
