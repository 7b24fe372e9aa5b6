import type { RefObject } from "react";

/**
 * The find field, over the content's top right corner, or `inline` in the flow where that corner
 * holds a view's buttons or counts; Escape or the cross closes it.
 */
export function FindBox({
  query,
  onChange,
  onClose,
  inputRef,
  inline = false,
}: {
  query: string;
  onChange: (query: string) => void;
  onClose: () => void;
  inputRef: RefObject<HTMLInputElement | null>;
  inline?: boolean;
}) {
  return (
    <div
      className={`${inline ? "min-w-0 shrink" : "absolute top-2 right-3 z-20"} flex items-center gap-1 rounded-md border border-border2 bg-bg2 px-2 py-1 shadow-[0_4px_16px_rgba(0,0,0,0.4)]`}
      // A press here must not reach the view below (a canvas would pan, a list select).
      onMouseDown={(e) => e.stopPropagation()}
    >
      <input
        ref={inputRef}
        autoFocus
        aria-label="Find"
        placeholder="Find…"
        value={query}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape") onClose();
        }}
        className="w-48 min-w-0 bg-transparent tx-base text-fg outline-none"
      />
      <button
        type="button"
        aria-label="Close find"
        onClick={onClose}
        className="px-1 tx-sm text-fg3 hover:text-fg"
      >
        ✕
      </button>
    </div>
  );
}
