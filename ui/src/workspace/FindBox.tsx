import type { FindState } from "./useFindBox";

/** The find field; Escape or the cross closes it. */
export function FindBox({ find }: { find: FindState }) {
  return (
    <div
      className="flex min-w-0 shrink items-center gap-1 rounded-md border border-border2 bg-bg2 px-2 py-1 shadow-[0_4px_16px_rgba(0,0,0,0.4)]"
      // A press here is the field's alone: the view around it must not take it (a list selects).
      onMouseDown={(e) => e.stopPropagation()}
    >
      <input
        ref={find.inputRef}
        autoFocus
        aria-label="Find"
        placeholder="Find…"
        value={find.query}
        onChange={(e) => find.setQuery(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape") find.close();
        }}
        className="w-48 min-w-0 bg-transparent tx-base text-fg outline-none"
      />
      <button
        type="button"
        aria-label="Close find"
        onClick={find.close}
        className="px-1 tx-sm text-fg3 hover:text-fg"
      >
        ✕
      </button>
    </div>
  );
}

/**
 * The find field in a row of its own above a view: over the view's top right corner it would
 * hide the buttons and counts of the view's header.
 */
export function FindRow({ find }: { find: FindState }) {
  return (
    <div className="flex shrink-0 justify-end border-b border-border px-3 py-1.5">
      <FindBox find={find} />
    </div>
  );
}
