// The planning views' browser-storage keys. Whatever a key holds, reading it gives a usable value.
import { readStored, removeStored, writeStored } from "../store";
import type { CardKindFilter } from "../store";
import { GRID_PADDING, MIN_COLUMN } from "./gridLayout";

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

/** The widest pane a board of this width holds beside one column of cards. */
export const widestDetail = (boardWidth: number) =>
  Math.max(MIN_DETAIL_WIDTH, boardWidth - MIN_COLUMN - 2 * GRID_PADDING);

/** A pane width as shown on a board of this width (0: not measured yet, taken as it is). */
export const shownDetailWidth = (width: number, boardWidth: number) =>
  boardWidth > 0 ? Math.min(width, widestDetail(boardWidth)) : width;

/** A width a drag gives: within 280 to 600, and no wider than the board holds. */
export const clampDetailWidth = (width: number, boardWidth: number) =>
  Math.min(
    MAX_DETAIL_WIDTH,
    widestDetail(boardWidth),
    Math.max(MIN_DETAIL_WIDTH, width),
  );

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
