import { useEffect, useRef, useState } from "react";
import { useAppStore } from "../store";
import { AiSettings } from "./AiSettings";
import { GeneralSettings } from "./GeneralSettings";
import { ServerSettings } from "./ServerSettings";

type Tab = "General" | "AI" | "Server";
const TABS: Tab[] = ["General", "AI", "Server"];

// The press that opened the drawer must not close it again.
const OUTSIDE_PRESS_DELAY_MS = 100;

/** Stays mounted while hidden, so the chosen tab and its fields survive closing. */
export function SettingsDrawer() {
  const open = useAppStore((s) => s.settingsOpen);
  const toggleSettings = useAppStore((s) => s.toggleSettings);
  const [tab, setTab] = useState<Tab>("General");
  const panel = useRef<HTMLElement>(null);

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") toggleSettings();
    };
    const onPress = (e: MouseEvent) => {
      if (!panel.current?.contains(e.target as Node)) toggleSettings();
    };
    window.addEventListener("keydown", onKey);
    const timer = setTimeout(
      () => window.addEventListener("mousedown", onPress),
      OUTSIDE_PRESS_DELAY_MS,
    );
    return () => {
      clearTimeout(timer);
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onPress);
    };
  }, [open, toggleSettings]);

  // Both layers start below the 32 px title bar: the window's own buttons stay in reach.
  return (
    <>
      <div
        aria-hidden="true"
        className={`fixed inset-x-0 top-8 bottom-0 z-40 bg-black/30 transition-opacity duration-200 ${
          open ? "opacity-100" : "pointer-events-none opacity-0"
        }`}
      />
      <aside
        ref={panel}
        role="dialog"
        aria-label="Settings"
        aria-hidden={!open}
        inert={!open}
        className={`fixed top-8 right-0 bottom-0 z-50 flex w-[440px] flex-col border-l border-border bg-bg2 shadow-[-8px_0_24px_rgba(0,0,0,0.35)] transition-transform duration-200 ${
          open ? "translate-x-0" : "translate-x-full"
        }`}
      >
        <div className="flex items-center justify-between px-5 pt-4 pb-2">
          <h2 className="tx-lg font-semibold text-fg">Settings</h2>
          <button
            type="button"
            aria-label="Close settings"
            onClick={toggleSettings}
            className="px-1 text-fg3 hover:text-fg"
          >
            ✕
          </button>
        </div>
        <div role="tablist" className="flex gap-4 border-b border-border px-5">
          {TABS.map((t) => (
            <button
              key={t}
              type="button"
              role="tab"
              aria-selected={t === tab}
              onClick={() => setTab(t)}
              className={`-mb-px border-b-2 py-2 tx-base ${
                t === tab
                  ? "border-accent text-fg"
                  : "border-transparent text-fg3 hover:text-fg2"
              }`}
            >
              {t}
            </button>
          ))}
        </div>
        <div role="tabpanel" className="flex-1 overflow-y-auto px-5 pb-6">
          {tab === "General" && <GeneralSettings />}
          {tab === "AI" && <AiSettings />}
          {tab === "Server" && <ServerSettings />}
        </div>
      </aside>
    </>
  );
}
