import { useEffect, useRef } from "react";
import { deleteCard, reorderCards, updateCard } from "../api";
import { useAppStore } from "../store";
import type { Card, UpdateCardInput } from "../types/planning";
import { cardLists } from "./sharedLists";

const NO_CARDS: Card[] = [];

/** The project's cards from the shared list, loaded when the project changes. */
export function useProjectCards(projectId: string | null) {
  const cards = useAppStore((s) =>
    projectId !== null && s.cardsProjectId === projectId ? s.cards : NO_CARDS,
  );
  useEffect(() => {
    if (projectId) void cardLists.load(projectId);
  }, [projectId]);
  return cards;
}

export const reloadCards = () => {
  const projectId = useAppStore.getState().activeProjectId;
  return projectId ? cardLists.load(projectId) : Promise.resolve();
};

/** Writes a card change and puts the stored record into every view. */
export async function saveCard(card: Card, input: UpdateCardInput) {
  const stored = await updateCard(card.id, input);
  cardLists.changed(card.project_id);
  useAppStore.getState().putCard(stored);
  return stored;
}

/** Deletes a card from every view; the pane showing it closes. */
export async function removeCard(card: Card) {
  await deleteCard(card.id);
  cardLists.changed(card.project_id);
  const store = useAppStore.getState();
  store.removeCard(card.id);
  if (store.detailCardId === card.id) store.setDetailCardId(null);
}

/** Shows the new order at once; a failed write puts the old order back. */
export async function reorder(projectId: string, order: Card[]) {
  const store = useAppStore.getState();
  const before = store.cards;
  cardLists.changed(projectId);
  store.setCards(projectId, order);
  try {
    await reorderCards(order.map((c) => c.id));
  } catch (err) {
    if (useAppStore.getState().cards === order)
      store.setCards(projectId, before);
    throw err;
  }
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
