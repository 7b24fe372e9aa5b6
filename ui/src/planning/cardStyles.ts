import type { CardKind, CardStatus } from "../types/planning";
import type { CardKindFilter } from "../store";

export const CARD_KIND_STYLES: Record<
  CardKind,
  { label: string; color: string }
> = {
  bug: { label: "Bug", color: "#f87171" },
  feature: { label: "Feature", color: "#60a5fa" },
  note: { label: "Note", color: "#a78bfa" },
  design: { label: "Design", color: "#34d399" },
};

export const CARD_STATUS_STYLES: Record<
  CardStatus,
  { label: string; color: string }
> = {
  open: { label: "Open", color: "var(--color-fg3)" },
  in_progress: { label: "In Progress", color: "var(--color-orange)" },
  done: { label: "Done", color: "var(--color-green)" },
};

export const SIDEBAR_CARD_STATUSES: Record<
  CardStatus,
  { label: string; color: string }
> = {
  open: { label: "Open", color: "var(--color-fg2)" },
  in_progress: { label: "In Progress", color: "var(--color-accent)" },
  done: { label: "Done", color: "#4ade80" },
};

export const CARD_FILTER_TABS: { kind: CardKindFilter; label: string }[] = [
  { kind: "all", label: "All" },
  { kind: "bug", label: "Bug" },
  { kind: "feature", label: "Feature" },
  { kind: "note", label: "Note" },
  { kind: "design", label: "Design" },
];

export const SIDEBAR_CARD_GROUPS: {
  kind: CardKindFilter;
  label: string;
  color: string;
  dot: string;
}[] = [
  {
    kind: "all",
    label: "All",
    color: "var(--color-fg2)",
    dot: "var(--color-fg3)",
  },
  {
    kind: "bug",
    label: "Bug",
    color: "var(--color-red)",
    dot: "var(--color-red)",
  },
  {
    kind: "feature",
    label: "Feature",
    color: "var(--color-blue)",
    dot: "var(--color-blue)",
  },
  {
    kind: "note",
    label: "Note",
    color: "var(--color-yellow)",
    dot: "var(--color-yellow)",
  },
  {
    kind: "design",
    label: "Design",
    color: "var(--color-purple)",
    dot: "var(--color-purple)",
  },
];

/** A card form: the empty text stands for none. */
export interface CardForm {
  kind: CardKind;
  title: string;
  body: string;
  blueprint_id: string;
  function_id: string;
}

export const EMPTY_CARD_FORM: CardForm = {
  kind: "note",
  title: "",
  body: "",
  blueprint_id: "",
  function_id: "",
};
