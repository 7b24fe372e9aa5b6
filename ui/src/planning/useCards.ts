import { useEffect, useRef } from "react";
import { deleteCard, reorderCards, updateCard } from "../api";
import { useAppStore } from "../store";
import type { Card, UpdateCardInput } from "../types/planning";
import { saveTextOffThread } from "./offThread";
import { dropDraftsOf } from "./draftOwner";
import { cardLists, useProjectList, useSharedLoad } from "./sharedLists";
import type { CardForm } from "./cardStyles";
import {
  changedField,
  isGone,
  savedRecord,
  textHash,
  type SaveOutcome,
  type TextSave,
} from "./textSave";

const NO_CARDS: Card[] = [];

/** The project's cards from the shared list, loaded when the project changes. */
export const useProjectCards = (projectId: string | null) =>
  useProjectList(
    "cards",
    cardLists,
    projectId,
    (s) => s.cardsProjectId,
    (s) => s.cards,
  ) ?? NO_CARDS;

/** Where the project's card list stands. */
export const useCardsLoad = (projectId: string | null) =>
  useSharedLoad(
    projectId,
    (s) => s.cardsProjectId,
    (s) => s.cardsFailure,
  );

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

export type CardSave =
  { outcome: "saved"; card: Card } | Exclude<SaveOutcome, { outcome: "saved" }>;

/** The hashes of the fields the input changes, other than the description, as the pane read them. */
async function fieldBases(
  input: UpdateCardInput,
  base: CardForm,
): Promise<Record<string, string>> {
  const bases: Record<string, string> = {};
  for (const field of CHECKED_FIELDS)
    if (input[field] !== undefined) bases[field] = await textHash(base[field]);
  return bases;
}

const CHECKED_FIELDS = [
  "kind",
  "title",
  "blueprint_id",
  "function_id",
] as const satisfies readonly (keyof CardForm & keyof UpdateCardInput)[];

/**
 * Saves the pane's changes, each written only over the value the pane was filled with, so a
 * change made elsewhere is never replaced unseen. A changed description is joined with a change
 * made elsewhere where the two do not meet, away from the page's thread.
 */
export async function savePaneCard(
  card: Card,
  input: UpdateCardInput,
  base: CardForm,
): Promise<CardSave> {
  let outcome: CardSave;
  const cardBases = await fieldBases(input, base);
  if (input.body === undefined) {
    outcome = await updateCard(card.id, input, cardBases).then(
      (stored): CardSave => ({ outcome: "saved", card: stored }),
      (error: unknown): CardSave => {
        const field = changedField(error);
        if (field !== null) return { outcome: "clash", field };
        return isGone(error)
          ? { outcome: "missing" }
          : { outcome: "failed", error };
      },
    );
  } else {
    const { body, ...rest } = input;
    const job: TextSave = {
      field: "body",
      id: card.id,
      ownerId: card.project_id,
      base: base.body,
      text: body ?? "",
      card: rest,
      cardBases,
    };
    const saved = await saveTextOffThread(job);
    outcome =
      saved.outcome === "saved"
        ? { outcome: "saved", card: savedRecord<Card>(job, saved) }
        : saved;
  }
  if (outcome.outcome === "saved") {
    cardLists.changed(card.project_id);
    useAppStore.getState().putCard(outcome.card);
  }
  return outcome;
}

/** Deletes a card from every view; the pane showing it closes. */
export async function removeCard(card: Card) {
  await deleteCard(card.id);
  cardLists.changed(card.project_id);
  const store = useAppStore.getState();
  store.removeCard(card.id);
  dropDraftsOf("cards", card.id);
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
