// Loads of the shared card and design lists. Views mounted side by side ask at once, so a load
// already under way for the project is shared; a local change outdates every load begun before
// it, so an answer read before the change never puts the old record back on screen.
import { useEffect, useMemo } from "react";
import type { Card, Design } from "../types/planning";
import { failureText } from "../shared/failure";
import { RequestGate } from "../shared/requestGate";
import { LOADED, LOADING, useAnsweringAgain } from "../shared/useLoad";
import {
  handOnTypedText,
  useAppStore,
  type AppState,
  type ListLoad,
} from "../store";
import type { ListFailure } from "../store/planningLists";
import { readOffThread } from "./offThread";
import { dropDraftsOfDeleted, type DraftOwner } from "./draftOwner";

function listLoader<T>(
  fetch: (projectId: string) => Promise<T[]>,
  store: (projectId: string, list: T[]) => void,
  fail: (failure: ListFailure) => void,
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
            if (active !== projectId || !gate.isLatest(projectId, ticket))
              return;
            // Keys an editor has not handed on yet would leave its field looking untouched, and
            // the stored text would be put over them.
            handOnTypedText();
            store(projectId, list);
          },
          (err: unknown) => {
            console.error(err);
            const active = useAppStore.getState().activeProjectId;
            if (active === projectId && gate.isLatest(projectId, ticket))
              fail({ projectId, why: failureText(err) });
          },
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

type ListLoader = ReturnType<typeof listLoader>;

/**
 * A project's shared list, or null until it holds the project's answer: loaded when the project
 * changes and when the program answers again. Each load drops the drafts of the records it no
 * longer holds.
 */
export function useProjectList<T extends { id: string }>(
  list: DraftOwner["list"],
  loader: ListLoader,
  projectId: string | null,
  heldFor: (s: AppState) => string | null,
  items: (s: AppState) => T[],
): T[] | null {
  const loaded = useAppStore((s) =>
    projectId !== null && heldFor(s) === projectId ? items(s) : null,
  );
  useEffect(() => {
    if (projectId) void loader.load(projectId);
  }, [loader, projectId]);
  useEffect(() => {
    if (loaded && projectId) dropDraftsOfDeleted(list, projectId, loaded);
  }, [list, loaded, projectId]);
  useAnsweringAgain(() => {
    if (projectId) void loader.load(projectId);
  });
  return loaded;
}

// Lists hold every text in full: they are read away from the page's thread.
export const cardLists = listLoader(
  (projectId) => readOffThread<Card[]>("list_cards", { projectId }),
  (projectId, list) => useAppStore.getState().setCards(projectId, list),
  (failure) => useAppStore.getState().failCards(failure),
);

export const designLists = listLoader(
  (projectId) => readOffThread<Design[]>("list_designs", { projectId }),
  (projectId, list) => useAppStore.getState().setDesigns(projectId, list),
  (failure) => useAppStore.getState().failDesigns(failure),
);

/**
 * Where a shared list stands for the project: loaded once it holds the project's answer, failed
 * while its last load failed (what it holds stays shown beside that).
 */
export function useSharedLoad(
  projectId: string | null,
  heldFor: (s: AppState) => string | null,
  failure: (s: AppState) => ListFailure | null,
): ListLoad {
  const loaded = useAppStore(
    (s) => projectId !== null && heldFor(s) === projectId,
  );
  const why = useAppStore((s) => {
    const failed = failure(s);
    return failed && failed.projectId === projectId ? failed.why : null;
  });
  return useMemo(
    () => (why !== null ? { state: "failed", why } : loaded ? LOADED : LOADING),
    [why, loaded],
  );
}
