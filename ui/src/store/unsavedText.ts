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

/** A dialog's typed text in words the user knows it by, kept when the window closes under it. */
export interface KeptText {
  /** The dialog, as its title reads. */
  what: string;
  text: string;
}

/**
 * A field on screen that holds text of its own. One written when left has `save`, which every
 * way of leaving it runs (its promise settles once the write has ended, stored or kept as a
 * draft); an editor that gives its text to its box only after a pause in typing has `handOn`,
 * which gives the keys typed so far at once; one with neither is part of a dialog, which its own
 * buttons end, and `kept` gives its text to keep when the page ends under it.
 */
export interface UnsavedField {
  holdsText: () => boolean;
  save?: () => void | Promise<unknown>;
  handOn?: () => void;
  kept?: () => KeptText;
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

/**
 * Saves every field written when left that holds text not stored yet, with every key typed; the
 * promise settles once every such write has ended.
 */
export function flushUnsavedText(): Promise<void> {
  handOnTypedText();
  const writes: unknown[] = [];
  for (const field of fields)
    if (field.save && field.holdsText()) writes.push(field.save());
  return Promise.allSettled(writes).then(() => undefined);
}

const isDialog = (field: UnsavedField) => !field.save && !field.handOn;

/** Whether an open dialog holds typed text, which a shortcut or a stray click must not close. */
export function dialogHoldsText(): boolean {
  for (const field of fields)
    if (isDialog(field) && field.holdsText()) return true;
  return false;
}

/** The typed text of every open dialog that holds some. */
export function dialogTexts(): KeptText[] {
  const texts: KeptText[] = [];
  for (const field of fields) {
    const kept = isDialog(field) && field.holdsText() && field.kept?.();
    if (kept && kept.text !== "") texts.push(kept);
  }
  return texts;
}

/** Whether any typed text would be lost if the page ended now. */
export function hasUnsavedText(drafts: DraftsSlice["drafts"]): boolean {
  if (Object.keys(drafts).length > 0) return true;
  for (const field of fields) if (field.holdsText()) return true;
  return false;
}
