import { useEffect, useState } from "react";

const COPIED_MS = 1800;

/** Copies a text; `copied` stays true for `ms` (1.8 s) after a copy that worked. */
export function useCopied(ms = COPIED_MS): [boolean, (text: string) => void] {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), ms);
    return () => window.clearTimeout(timer);
  }, [copied, ms]);
  const copy = (text: string) => {
    try {
      navigator.clipboard.writeText(text).then(
        () => setCopied(true),
        () => {},
      );
    } catch {
      // No clipboard here: nothing changes.
    }
  };
  return [copied, copy];
}
