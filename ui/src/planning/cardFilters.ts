import type { Card, CardKind, CardStatus } from "../types/planning";
import type { CardKindFilter } from "../store";

export type StatusFilter = "all" | CardStatus;

export const CARD_KINDS: CardKind[] = ["bug", "feature", "note", "design"];
export const CARD_STATUSES: CardStatus[] = ["open", "in_progress", "done"];

/** The board's tiles: kind, status and find text together. The find text is not trimmed. */
export function visibleCards(
  cards: Card[],
  kind: CardKindFilter,
  status: StatusFilter,
  searchQuery: string | undefined,
): Card[] {
  const q = (searchQuery ?? "").toLowerCase();
  return cards.filter(
    (c) =>
      (kind === "all" || c.kind === kind) &&
      (status === "all" || c.status === status) &&
      (q === "" ||
        c.title.toLowerCase().includes(q) ||
        c.kind.includes(q) ||
        c.status.includes(q)),
  );
}

/** Cards per kind tab, whatever the status filter and the find text. */
export function kindCounts(cards: Card[]): Record<CardKindFilter, number> {
  const counts = { all: cards.length, bug: 0, feature: 0, note: 0, design: 0 };
  for (const c of cards) if (c.kind in counts) counts[c.kind] += 1;
  return counts;
}

/** The cards of one sidebar group after its done filter and title search (trimmed). */
export function groupCards(
  cards: Card[],
  group: CardKindFilter,
  hideDone: boolean,
  search: string,
): Card[] {
  const q = search.trim().toLowerCase();
  return cards.filter(
    (c) =>
      (group === "all" || c.kind === group) &&
      !(hideDone && c.status === "done") &&
      (q === "" || c.title.toLowerCase().includes(q)),
  );
}

export function nextStatus(status: string): CardStatus {
  if (status === "open") return "in_progress";
  if (status === "in_progress") return "done";
  return "open";
}
