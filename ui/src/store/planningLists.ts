import type { Card, Design } from "../types/planning";

/**
 * The planning lists every planning view reads, so the board, the sidebar lists, the card pane,
 * the Designs view and the editor show one copy of each card and design. Each list names the
 * project it was loaded for; a view of another project sees none of it.
 */
/** A list load that failed: for which project, and why. */
export interface ListFailure {
  projectId: string;
  why: string;
}

export interface PlanningLists {
  cardsProjectId: string | null;
  cards: Card[];
  /** The last load of the cards, when it failed; cleared by the next list stored. */
  cardsFailure: ListFailure | null;
  designsProjectId: string | null;
  designs: Design[];
  designsFailure: ListFailure | null;
  setCards: (projectId: string, cards: Card[]) => void;
  failCards: (failure: ListFailure) => void;
  /** Puts a card's stored record in place of its old one, or at the end when it is new. */
  putCard: (card: Card) => void;
  removeCard: (id: string) => void;
  setDesigns: (projectId: string, designs: Design[]) => void;
  failDesigns: (failure: ListFailure) => void;
  /** Puts a design's stored record in place; only the list load counts steps, so counts stay. */
  putDesign: (design: Design) => void;
  removeDesign: (id: string) => void;
}

type Set = (fn: (s: PlanningLists) => Partial<PlanningLists>) => void;

function putById<T extends { id: string }>(
  list: T[],
  item: T,
  keep?: (old: T) => T,
) {
  const at = list.findIndex((x) => x.id === item.id);
  if (at < 0) return [...list, item];
  const next = list.slice();
  next[at] = keep ? keep(list[at]) : item;
  return next;
}

export const planningLists = (set: Set): PlanningLists => ({
  cardsProjectId: null,
  cards: [],
  cardsFailure: null,
  designsProjectId: null,
  designs: [],
  designsFailure: null,
  setCards: (projectId, cards) =>
    set(() => ({ cardsProjectId: projectId, cards, cardsFailure: null })),
  failCards: (failure) => set(() => ({ cardsFailure: failure })),
  putCard: (card) =>
    set((s) =>
      s.cardsProjectId === card.project_id
        ? { cards: putById(s.cards, card) }
        : {},
    ),
  removeCard: (id) =>
    set((s) => ({ cards: s.cards.filter((c) => c.id !== id) })),
  setDesigns: (projectId, designs) =>
    set(() => ({
      designsProjectId: projectId,
      designs,
      designsFailure: null,
    })),
  failDesigns: (failure) => set(() => ({ designsFailure: failure })),
  putDesign: (design) =>
    set((s) =>
      s.designsProjectId === design.project_id
        ? {
            designs: putById(s.designs, design, (old) => ({
              ...design,
              step_count: old.step_count,
              completed_count: old.completed_count,
            })),
          }
        : {},
    ),
  removeDesign: (id) =>
    set((s) => ({ designs: s.designs.filter((d) => d.id !== id) })),
});
