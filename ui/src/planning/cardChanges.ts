import type { UpdateCardInput } from "../types/planning";
import type { CardForm } from "./cardStyles";
import type { DraftOwner } from "./draftOwner";

/**
 * What a save of the pane writes: only the fields the user changed since the form was filled,
 * so a save from a stale page never puts back what another page wrote to the other fields. In a
 * form the empty text stands for none, which the card stores as null.
 */
export function cardChanges(base: CardForm, form: CardForm): UpdateCardInput {
  const input: UpdateCardInput = {};
  if (form.kind !== base.kind) input.kind = form.kind;
  const title = form.title.trim();
  if (title !== base.title.trim()) input.title = title;
  const orNull = (text: string) => (text === "" ? null : text);
  if (form.body !== base.body) input.body = orNull(form.body);
  // A Blueprint and its function are one choice: a new Blueprint always sends its function too.
  if (form.blueprint_id !== base.blueprint_id) {
    input.blueprint_id = orNull(form.blueprint_id);
    input.function_id = orNull(form.function_id);
  } else if (form.function_id !== base.function_id) {
    input.function_id = orNull(form.function_id);
  }
  return input;
}

/** The pane's form beside the form it was filled with (or last stored). */
export interface PaneForms {
  base: CardForm;
  form: CardForm;
}

/**
 * The pane after the stored card changed: a field the user left alone takes the stored value;
 * one the user changed keeps the user's value and its base, so a save finds the clash.
 */
export function withStoredCard(state: PaneForms, stored: CardForm): PaneForms {
  let next = state;
  for (const key of Object.keys(stored) as (keyof CardForm)[]) {
    if (stored[key] === next.base[key] || next.form[key] !== next.base[key])
      continue;
    next = {
      base: { ...next.base, [key]: stored[key] },
      form: { ...next.form, [key]: stored[key] },
    };
  }
  return next;
}

/** A card's pane forms kept while the user's changes are not saved, with the card they are of. */
export interface CardDraft extends PaneForms {
  owner: DraftOwner;
}

/** Where the store keeps a card's draft. */
export const cardDraftKey = (cardId: string) => `card:${cardId}`;

/** Whether the form differs from the one it was filled with in any way. */
export const formTouched = ({ base, form }: PaneForms) =>
  (Object.keys(base) as (keyof CardForm)[]).some(
    (key) => form[key] !== base[key],
  );

/** Whether the form holds a change that a save would write (a title is stored trimmed). */
export const formChanged = ({ base, form }: PaneForms) =>
  Object.keys(cardChanges(base, form)).length > 0;
