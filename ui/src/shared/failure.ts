import { useCallback } from "react";
import { ADDRESS_REFUSED } from "../api/refusal";
import { useToast } from "../shell/ToastProvider";

/** What the caller knows of a failed action: its words for it, and the name it gave. */
export interface FailureContext {
  action?: string;
  name?: string;
}

// Names come from outside: isolated, so direction marks in them cannot reorder the sentence.
const isolated = (name: string) => `\u2068${name}\u2069`;

/** What the user reads about a failed action: what failed and why, in words where we know them. */
export function failureText(
  error: unknown,
  { action, name }: FailureContext = {},
): string {
  const raw = error instanceof Error ? error.message : String(error);
  let reason = raw;
  if (raw === ADDRESS_REFUSED)
    reason = "this page's address is from an earlier start of Wirevane";
  else if (name !== undefined && raw.includes("UNIQUE"))
    reason = `The name "${isolated(name)}" is already in use.`;
  // The store's answer when the item was deleted, in this page or another; said as the end of
  // the action's sentence, so without one the store's own text stands.
  else if (action && raw.includes("Query returned no rows"))
    reason = "it no longer exists";
  return action ? `${action}: ${reason}` : reason;
}

/** A handler for a failed action: logged, and shown as an error toast. */
export function useFailureToast() {
  const toast = useToast();
  return useCallback(
    (context: FailureContext = {}) =>
      (error: unknown) => {
        console.error(error);
        toast.show(failureText(error, context), "error");
      },
    [toast],
  );
}
