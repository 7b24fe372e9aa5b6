// Loads of the shared card and design lists. Views mounted side by side ask at once, so a load
// already under way for the project is shared; a local change outdates every load begun before
// it, so an answer read before the change never puts the old record back on screen.
import { listCards, listDesigns } from "../api";
import { RequestGate } from "../shared/requestGate";
import { useAppStore } from "../store";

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

export const cardLists = listLoader(listCards, (projectId, list) =>
  useAppStore.getState().setCards(projectId, list),
);

export const designLists = listLoader(listDesigns, (projectId, list) =>
  useAppStore.getState().setDesigns(projectId, list),
);
