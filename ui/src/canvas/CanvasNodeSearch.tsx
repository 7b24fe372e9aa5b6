import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { searchCanvasNodes } from "./nodeSearch";
import type { CanvasNode } from "./types";

const BADGE_COLORS: Record<string, string> = {
  entry: "#22c55e",
  event: "#f59e0b",
  branch: "#a78bfa",
  function: "#60a5fa",
  macro: "#f472b6",
};

/** The Ctrl+F palette of the canvas: find a node and jump to it. */
export function CanvasNodeSearch({
  nodes,
  onJump,
  onClose,
}: {
  nodes: CanvasNode[];
  onJump: (nodeId: string) => void;
  onClose: () => void;
}) {
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const list = useRef<HTMLUListElement>(null);
  const results = searchCanvasNodes(nodes, query);

  useEffect(() => {
    list.current?.children[active]?.scrollIntoView({ block: "nearest" });
  }, [active]);

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Escape") onClose();
    else if (e.key === "ArrowDown") {
      e.preventDefault();
      setActive((a) => Math.min(a + 1, results.length - 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setActive((a) => Math.max(a - 1, 0));
    } else if (e.key === "Enter" && results[active]) onJump(results[active].id);
  };

  return (
    <div
      className="fixed inset-0 z-[9500] bg-black/50"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <div
        role="dialog"
        aria-label="Search nodes"
        className="mx-auto mt-20 flex max-h-[500px] w-[900px] max-w-[calc(100vw-32px)] flex-col overflow-hidden rounded-lg border border-border2 bg-bg2 shadow-[0_16px_48px_rgba(0,0,0,0.5)]"
      >
        <div className="flex items-center gap-2 border-b border-border px-3 py-2">
          <input
            autoFocus
            value={query}
            placeholder="Search nodes by name, type, or BGL ID…"
            onChange={(e) => {
              setQuery(e.target.value);
              setActive(0);
            }}
            onKeyDown={onKeyDown}
            className="flex-1 bg-transparent tx-md text-fg outline-none"
          />
          <button
            type="button"
            aria-label="Clear search"
            onClick={() => {
              setQuery("");
              setActive(0);
            }}
            className="px-1 text-fg3 hover:text-fg"
          >
            ×
          </button>
        </div>
        {results.length === 0 ? (
          <p className="px-4 py-6 text-center tx-base text-fg3">
            No nodes found
          </p>
        ) : (
          <ul
            ref={list}
            role="listbox"
            className="min-h-0 flex-1 overflow-y-auto py-1"
          >
            {results.map((r, i) => (
              <li
                key={r.id}
                role="option"
                aria-selected={i === active}
                onMouseEnter={() => setActive(i)}
                onClick={() => onJump(r.id)}
                className={`flex cursor-pointer items-center gap-3 px-4 py-1.5 tx-base ${
                  i === active ? "bg-bg3" : ""
                }`}
              >
                <span
                  className="w-20 shrink-0 tx-xs font-semibold uppercase"
                  style={{ color: BADGE_COLORS[r.kind] ?? "var(--color-fg2)" }}
                >
                  {r.kind.replaceAll("_", " ")}
                </span>
                <span className="min-w-0 flex-1 truncate text-fg">
                  {r.label}
                </span>
                <span className="font-mono tx-sm text-fg3">{r.bglId}</span>
              </li>
            ))}
          </ul>
        )}
        <div className="flex gap-4 border-t border-border px-4 py-1.5 tx-xs text-fg3">
          <span>↑↓ navigate</span>
          <span>↵ jump to node</span>
          <span>Esc close</span>
          <span className="ml-auto">
            {results.length} {results.length === 1 ? "node" : "nodes"}
          </span>
        </div>
      </div>
    </div>
  );
}
