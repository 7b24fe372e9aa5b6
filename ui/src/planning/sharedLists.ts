// Loads of the shared card and design lists. Views mounted side by side ask at once, so a load
// already under way for the project is shared; a local change outdates every load begun before
// it, so an answer read before the change never puts the old record back on screen.
import type { Card, Design } from "../types/planning";
import { RequestGate } from "../shared/requestGate";
import { useAppStore } from "../store";
import { readOffThread } from "./offThread";

function listLoader<T>(
  fetch: (projectId: string) => Promise<T[]>,
  store: (projectId: string, list: T[]) => void,
) {
  const gate = new RequestGate();
  const running = new Map<string, Promise<void>>();
  return {
    load(projectId: string): Promise<void> {
      const shared = running.get(projectId);
      if (shared) return shared;
      const ticket = gate.begin(projectId);
      const request = fetch(projectId)
        .then(
          (list) => {
            const active = useAppStore.getState().activeProjectId;
            if (active === projectId && gate.isLatest(projectId, ticket))
              store(projectId, list);
          },
          (err) => console.error(err),
        )
        .finally(() => {
          if (running.get(projectId) === request) running.delete(projectId);
        });
      running.set(projectId, request);
      return request;
    },
    changed(projectId: string) {
      gate.begin(projectId);
      running.delete(projectId);
    },
  };
}

// Lists hold every text in full: they are read away from the page's thread.
export const cardLists = listLoader(
  (projectId) => readOffThread<Card[]>("list_cards", { projectId }),
  (projectId, list) => useAppStore.getState().setCards(projectId, list),
);

export const designLists = listLoader(
  (projectId) => readOffThread<Design[]>("list_designs", { projectId }),
  (projectId, list) => useAppStore.getState().setDesigns(projectId, list),
);
