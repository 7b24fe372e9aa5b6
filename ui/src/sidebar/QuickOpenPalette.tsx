import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { BlueprintIcon, FunctionIcon } from "../shared/icons";
import { useAppStore } from "../store";
import {
  matchEntries,
  moveHighlight,
  quickOpenEntries,
  type QuickOpenEntry,
} from "./quickOpen";
import type { TreeState } from "./treeState";
import { VirtualRows } from "../shared/VirtualRows";
import { Isolated } from "../shared/Isolated";

const ENTRY_HEIGHT = 30;

function openEntry(entry: QuickOpenEntry, tree: TreeState): void {
  const s = useAppStore.getState();
  if (entry.kind === "blueprint") {
    s.setActiveBlueprint(entry.id);
    tree.expand([entry.id]);
    return;
  }
  tree.expand([entry.blueprintId]);
  s.setActiveBlueprint(entry.blueprintId);
  s.setActiveFunction(entry.id);
}

/** Ctrl+O: jump to a Blueprint or a loaded function by name. */
export function QuickOpenPalette({
  tree,
  onClose,
}: {
  tree: TreeState;
  onClose: () => void;
}) {
  const blueprints = useAppStore((s) => s.blueprints);
  const functions = useAppStore((s) => s.functions);
  const [query, setQuery] = useState("");
  const [index, setIndex] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const entries = useMemo(
    () => quickOpenEntries(blueprints, functions),
    [blueprints, functions],
  );
  const matches = useMemo(() => matchEntries(entries, query), [entries, query]);

  // Focused as it is drawn: keys typed just after Ctrl+O go to its box, not the one left.
  useLayoutEffect(() => input.current?.focus(), []);

  const choose = (entry: QuickOpenEntry | undefined) => {
    if (!entry) return;
    onClose();
    openEntry(entry, tree);
  };

  return createPortal(
    <div
      data-context-menu="true"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
      className="fixed inset-0 z-50 flex justify-center bg-black/50 pt-[12vh]"
    >
      <div
        role="dialog"
        aria-label="Quick open"
        style={{ width: 480, maxHeight: "60vh" }}
        className="flex flex-col overflow-hidden rounded-lg border border-border2 bg-bg2 shadow-xl"
      >
        <input
          ref={input}
          aria-label="Search blueprints and functions"
          placeholder="Search blueprints and functions…"
          value={query}
          onChange={(e) => {
            setQuery(e.target.value);
            setIndex(0);
          }}
          onKeyDown={(e) => {
            if (e.key === "ArrowDown" || e.key === "ArrowUp") {
              e.preventDefault();
              setIndex((i) =>
                moveHighlight(
                  i,
                  e.key as "ArrowDown" | "ArrowUp",
                  matches.length,
                ),
              );
            } else if (e.key === "Enter") {
              choose(matches[index]);
            }
          }}
          className="border-b border-border bg-transparent px-3 py-2.5 tx-md text-fg outline-none"
        />
        {matches.length === 0 ? (
          <p className="px-3 py-3 tx-sm text-fg3">No results</p>
        ) : (
          <VirtualRows
            role="listbox"
            label="Results"
            count={matches.length}
            rowHeight={ENTRY_HEIGHT}
            scrollToIndex={index}
            fitContent
            renderRow={(i) => {
              const entry = matches[i];
              return (
                <div
                  key={`${entry.kind}:${entry.id}`}
                  role="option"
                  aria-selected={i === index}
                  onClick={() => choose(entry)}
                  style={{ height: ENTRY_HEIGHT }}
                  className={`flex cursor-pointer items-center gap-2 px-3 tx-base ${
                    i === index
                      ? "bg-accent/20 text-fg"
                      : "text-fg2 hover:bg-bg3"
                  }`}
                >
                  <span
                    className={
                      entry.kind === "blueprint" ? "text-blue" : "text-orange"
                    }
                  >
                    {entry.kind === "blueprint" ? (
                      <BlueprintIcon size={13} />
                    ) : (
                      <FunctionIcon size={13} />
                    )}
                  </span>
                  <Isolated text={entry.name} cut />
                  {entry.kind === "function" && (
                    <Isolated
                      text={entry.blueprintName}
                      cut
                      className="tx-sm text-fg3"
                    />
                  )}
                </div>
              );
            }}
          />
        )}
      </div>
    </div>,
    document.body,
  );
}
