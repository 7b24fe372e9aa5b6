import { useEffect, useRef, useState } from "react";
import { useAppStore } from "../store";

/**
 * Ctrl+F (or Cmd+F) opens the find box, except at Home and on the canvas tab, where the canvas
 * searches its nodes. It closes, and forgets its query, whenever what it searched changes.
 */
export function useFindBox() {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const inputRef = useRef<HTMLInputElement | null>(null);
  const section = useAppStore((s) => s.activeRailSection);
  const tab = useAppStore((s) => s.activeTab);
  const functionId = useAppStore((s) => s.activeFunctionId);
  const blueprintId = useAppStore((s) => s.activeBlueprintId);

  const close = () => {
    setOpen(false);
    setQuery("");
  };

  useEffect(close, [section, tab, functionId, blueprintId]);

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.code !== "KeyF") return;
      const s = useAppStore.getState();
      if (s.activeRailSection === "home") return;
      if (s.activeRailSection === "blueprints" && s.activeTab === "canvas")
        return;
      e.preventDefault();
      e.stopPropagation();
      if (inputRef.current) inputRef.current.select();
      else setOpen(true);
    };
    // Captured on the document so that it runs before the views' own handlers.
    document.addEventListener("keydown", onKeyDown, true);
    return () => document.removeEventListener("keydown", onKeyDown, true);
  }, []);

  return { open, query, setQuery, close, inputRef };
}

export type FindState = ReturnType<typeof useFindBox>;
