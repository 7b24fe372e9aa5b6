import type { UpdateCardInput } from "../types/planning";
import type { CardForm } from "./cardStyles";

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
