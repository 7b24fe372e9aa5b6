// Typed text the stored records do not hold yet, in one place: the drafts kept for views that
// may end before their text is used, and the fields on screen that hold text of their own. The
// page asks here whether any text would be lost, and has every field written when left save.

/** Drafts by field key; each writer keeps a value only while it holds typed text. */
export interface DraftsSlice {
  drafts: Readonly<Record<string, unknown>>;
  /** Keeps the value under the key; undefined drops it. */
  setDraft: (key: string, value: unknown) => void;
}

type Set = (fn: (s: DraftsSlice) => Partial<DraftsSlice>) => void;

export const draftsSlice = (set: Set): DraftsSlice => ({
  drafts: {},
  setDraft: (key, value) =>
    set((s) => {
      if (value === undefined) {
        if (!(key in s.drafts)) return {};
        const rest = { ...s.drafts };
        delete rest[key];
        return { drafts: rest };
      }
      return s.drafts[key] === value
        ? {}
        : { drafts: { ...s.drafts, [key]: value } };
    }),
});

/**
 * A field on screen that holds text of its own. One written when left has `save`, which every
 * way of leaving it runs; an editor that gives its text to its box only after a pause in typing
 * has `handOn`, which gives the keys typed so far at once; one with neither is part of a dialog,
 * which its own buttons end.
 */
export interface UnsavedField {
  holdsText: () => boolean;
  save?: () => void;
  handOn?: () => void;
}

const fields = new Set<UnsavedField>();

export function addUnsavedField(field: UnsavedField): () => void {
  fields.add(field);
  return () => {
    fields.delete(field);
  };
}

/** Has every editor give its box the keys typed so far, so that what reads a box reads them. */
export function handOnTypedText(): void {
  for (const field of fields)
    if (field.handOn && field.holdsText()) field.handOn();
}

/** Saves every field written when left that holds text not stored yet, with every key typed. */
export function flushUnsavedText(): void {
  handOnTypedText();
  for (const field of fields) if (field.save && field.holdsText()) field.save();
}

/** Whether an open dialog holds typed text, which a shortcut must not close. */
export function dialogHoldsText(): boolean {
  for (const field of fields)
    if (!field.save && !field.handOn && field.holdsText()) return true;
  return false;
}

/** Whether any typed text would be lost if the page ended now. */
export function hasUnsavedText(drafts: DraftsSlice["drafts"]): boolean {
  if (Object.keys(drafts).length > 0) return true;
  for (const field of fields) if (field.holdsText()) return true;
  return false;
}
