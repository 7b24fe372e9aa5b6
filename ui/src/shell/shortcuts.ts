import { useEffect, useRef } from "react";
import { dialogHoldsText, useAppStore, type RailSection } from "../store";
import { goBack, goForward } from "./navigation";
import { SHORTCUT_SECTIONS } from "./sections";

const SECTION_KEY = /^Digit[1-6]$/;

/** The page-wide keyboard shortcuts, listened for on the window; keys by their physical code. */
export function useGlobalShortcuts(): void {
  const section = useAppStore((s) => s.activeRailSection);
  const sections = useRef<{
    current: RailSection;
    previous: RailSection | null;
  }>({
    current: section,
    previous: null,
  });

  useEffect(() => {
    if (section !== sections.current.current) {
      sections.current = {
        current: section,
        previous: sections.current.current,
      };
    }
  }, [section]);

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      const store = useAppStore.getState();
      const ctrl = e.ctrlKey || e.metaKey;
      const sectionKey =
        ctrl && !e.shiftKey && !e.altKey && SECTION_KEY.test(e.code);
      const historyKey =
        e.altKey && (e.code === "ArrowLeft" || e.code === "ArrowRight");
      // A dialog holding typed text stays until its own buttons end it.
      if (
        ((e.ctrlKey && e.code === "Tab") || sectionKey || historyKey) &&
        dialogHoldsText()
      ) {
        e.preventDefault();
        return;
      }

      if (e.ctrlKey && e.code === "Tab") {
        e.preventDefault();
        const previous = sections.current.previous;
        if (previous) store.setActiveRailSection(previous);
      } else if (ctrl && e.code === "KeyG") {
        e.preventDefault();
      } else if (
        ctrl &&
        e.code === "KeyF" &&
        store.activeRailSection === "home"
      ) {
        e.preventDefault();
      } else if (ctrl && e.code === "KeyB") {
        e.preventDefault();
        store.toggleSidebar();
      } else if (sectionKey) {
        e.preventDefault();
        store.setActiveRailSection(
          SHORTCUT_SECTIONS[Number(e.code.slice(5)) - 1],
        );
      } else if (e.altKey && e.code === "ArrowLeft") {
        e.preventDefault();
        goBack();
      } else if (e.altKey && e.code === "ArrowRight") {
        e.preventDefault();
        goForward();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
