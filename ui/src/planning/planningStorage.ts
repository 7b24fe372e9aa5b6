// The planning views' browser-storage keys. Whatever a key holds, reading it gives a usable value.
import { readStored, removeStored, writeStored } from "../store";
import type { CardKindFilter } from "../store";

const DETAIL_WIDTH_KEY = "wv_cards_detail_width";
const EXPANDED_KEY = "wv_cards_expanded";
export const DEFAULT_DETAIL_WIDTH = 340;
export const MIN_DETAIL_WIDTH = 280;
export const MAX_DETAIL_WIDTH = 600;

const GROUP_KINDS: CardKindFilter[] = [
  "all",
  "bug",
  "feature",
  "note",
  "design",
];

/** A stored width is used as it stands (not clamped), unless it is no positive whole number. */
export function parseDetailWidth(text: string | null): number {
  if (text === null || !/^\s*\d+/.test(text)) return DEFAULT_DETAIL_WIDTH;
  const width = Number.parseInt(text, 10);
  return width > 0 ? width : DEFAULT_DETAIL_WIDTH;
}

export const clampDetailWidth = (width: number) =>
  Math.min(MAX_DETAIL_WIDTH, Math.max(MIN_DETAIL_WIDTH, width));

export const readDetailWidth = () =>
  parseDetailWidth(readStored(DETAIL_WIDTH_KEY));
export const writeDetailWidth = (width: number) =>
  writeStored(DETAIL_WIDTH_KEY, String(width));

/** The expanded sidebar groups; anything but an array of texts gives only "all". */
export function parseExpandedGroups(text: string | null): Set<CardKindFilter> {
  let value: unknown = null;
  try {
    value = text === null ? null : JSON.parse(text);
  } catch {
    value = null;
  }
  if (!Array.isArray(value)) return new Set(["all"]);
  return new Set(GROUP_KINDS.filter((kind) => value.includes(kind)));
}

export const readExpandedGroups = () =>
  parseExpandedGroups(readStored(EXPANDED_KEY));
export const writeExpandedGroups = (groups: Set<CardKindFilter>) =>
  writeStored(
    EXPANDED_KEY,
    JSON.stringify(GROUP_KINDS.filter((kind) => groups.has(kind))),
  );

const openDesignKey = (projectId: string) => `wv_design_open_${projectId}`;

export const readOpenDesign = (projectId: string) =>
  readStored(openDesignKey(projectId)) || null;

export function writeOpenDesign(projectId: string, id: string | null) {
  if (id) writeStored(openDesignKey(projectId), id);
  else removeStored(openDesignKey(projectId));
}
