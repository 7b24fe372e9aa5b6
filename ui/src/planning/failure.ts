import { useCallback } from "react";
import { useToast } from "../shell/ToastProvider";

/** The text a failed action shows: what failed and why, in the user's words where we know them. */
export function failureText(action: string, err: unknown): string {
  const reason =
    typeof err === "string"
      ? err
      : err instanceof Error
        ? err.message
        : String(err);
  // The store's answer when the item was deleted, in this page or another.
  if (reason.includes("Query returned no rows"))
    return `${action}: it no longer exists`;
  return `${action}: ${reason}`;
}

/** A handler for a failed action: logged, and shown as an error toast. */
export function useFailureToast() {
  const toast = useToast();
  return useCallback(
    (action: string) => (err: unknown) => {
      console.error(err);
      toast.show(failureText(action, err), "error");
    },
    [toast],
  );
}
