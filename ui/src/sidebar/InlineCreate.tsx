import { useState } from "react";

/** A one-line input with a "Create" button; Enter creates, Escape hides it and empties it. */
export function InlineCreate({
  placeholder,
  onCreate,
  onHide,
}: {
  placeholder: string;
  /** Resolves true when created; the input then empties. */
  onCreate: (text: string) => Promise<boolean>;
  onHide: () => void;
}) {
  const [text, setText] = useState("");
  const create = async () => {
    if (await onCreate(text)) setText("");
  };
  return (
    <div className="flex gap-1.5 px-2 py-1.5">
      <input
        autoFocus
        aria-label={placeholder}
        placeholder={placeholder}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") void create();
          if (e.key === "Escape") {
            setText("");
            onHide();
          }
        }}
        className="min-w-0 flex-1 rounded-md border border-border2 bg-bg3 px-2 py-1 tx-base text-fg outline-none focus:border-accent"
      />
      <button
        type="button"
        onClick={() => void create()}
        className="rounded-md border border-border2 bg-bg3 px-2.5 py-1 tx-sm text-fg hover:bg-bg4"
      >
        Create
      </button>
    </div>
  );
}
