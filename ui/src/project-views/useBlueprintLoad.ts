import { readBlueprintReceived } from "../api";
import { useEventsMissed, useLoad, useProgramEvent } from "../shared/useLoad";

/**
 * What a view shows of one Blueprint, loaded as every view loads, and again each time the
 * editor posts that Blueprint anew or a post may have been missed.
 */
export function useBlueprintLoad<T>(
  blueprintId: string,
  fetch: (blueprintId: string) => Promise<T>,
) {
  const loaded = useLoad(blueprintId, fetch);
  useProgramEvent("blueprint-received", (payload) => {
    if (readBlueprintReceived(payload)?.blueprint_id === blueprintId)
      loaded.reload();
  });
  useEventsMissed(loaded.reload);
  return loaded;
}
