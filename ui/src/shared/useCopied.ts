import { useEffect, useState } from "react";

export const COPIED_MS = 1800;

const toClipboard = (text: string) => navigator.clipboard.writeText(text);

/**
 * Copies a text with `write` (the clipboard by default); `copied` stays true for `ms` (1.8 s)
 * after a copy that worked.
 */
export function useCopied(
  ms = COPIED_MS,
  write: (text: string) => Promise<void> = toClipboard,
): [boolean, (text: string) => void] {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), ms);
    return () => window.clearTimeout(timer);
  }, [copied, ms]);
  const copy = (text: string) => {
    try {
      write(text).then(
        () => setCopied(true),
        () => {},
      );
    } catch {
      // No clipboard here: nothing changes.
    }
  };
  return [copied, copy];
}
