import { useEffect, useState } from "react";

const COPIED_MS = 1800;

/** Copies a text; `copied` stays true for 1.8 s after a copy that worked. */
export function useCopied(): [boolean, (text: string) => void] {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), COPIED_MS);
    return () => window.clearTimeout(timer);
  }, [copied]);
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
