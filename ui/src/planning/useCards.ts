import { useCallback, useEffect, useRef, useState } from "react";
import { listCards } from "../api";
import type { Card } from "../types/planning";

/** The active project's cards, reloaded on demand; an answer for another project is dropped. */
export function useProjectCards(projectId: string | null) {
  const [cards, setCards] = useState<Card[]>([]);
  const current = useRef(projectId);
  current.current = projectId;
  const reload = useCallback(async () => {
    const id = current.current;
    if (!id) return;
    try {
      const list = await listCards(id);
      if (current.current === id) setCards(list);
    } catch (err) {
      console.error(err);
    }
  }, []);
  useEffect(() => {
    void reload();
  }, [projectId, reload]);
  return { cards, setCards, reload };
}

/** Calls the action for each change of a store counter made after mount, to a value above 0. */
export function useTickAfterMount(
  tick: number,
  action: (tick: number) => void,
) {
  const seen = useRef(tick);
  useEffect(() => {
    if (tick === 0 || tick === seen.current) return;
    seen.current = tick;
    action(tick);
  }, [tick, action]);
}
