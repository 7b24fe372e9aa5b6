import { useAppStore } from "../store";
import type { KeptText } from "../store";
import { BUTTON, INPUT } from "../planning/Modal";
import { useCopied } from "../shared/useCopied";
import { KEPT_DIALOG_PREFIX } from "./closing";

/** A kept text, or a card whose unsaved changes were kept as its draft. */
export type KeptEntry = KeptText & { card?: { id: string; projectId: string } };

function Entry({ id, entry }: { id: string; entry: KeptEntry }) {
  const [copied, copy] = useCopied();
  const dismiss = () => useAppStore.getState().setDraft(id, undefined);
  const openCard = (card: { id: string; projectId: string }) => {
    const store = useAppStore.getState();
    if (store.activeProjectId !== card.projectId)
      store.setActiveProject(card.projectId);
    store.setActiveRailSection("cards");
    store.setActiveCardId(card.id);
    dismiss();
  };
  return (
    <li className="flex flex-col gap-1">
      <div className="flex items-center gap-2">
        <span className="min-w-0 flex-1 truncate tx-base text-fg">
          {entry.card
            ? `Card "${entry.text}": its unsaved changes are kept`
            : entry.what}
        </span>
        {entry.card ? (
          <button
            type="button"
            className={BUTTON}
            onClick={() => openCard(entry.card!)}
          >
            Open card
          </button>
        ) : (
          <button
            type="button"
            className={BUTTON}
            onClick={() => copy(entry.text)}
          >
            {copied ? "Copied" : "Copy"}
          </button>
        )}
        <button type="button" className={BUTTON} onClick={dismiss}>
          Dismiss
        </button>
      </div>
      {!entry.card && (
        <textarea
          readOnly
          aria-label={`Text typed in ${entry.what}`}
          dir="auto"
          rows={Math.min(4, entry.text.split("\n").length)}
          value={entry.text}
          className={`${INPUT} resize-y font-mono tx-sm`}
        />
      )}
    </li>
  );
}

/**
 * What the window held when it last closed and nothing could store: the texts of open dialogs,
 * and the cards whose unsaved changes came back as their drafts. Each stays until dismissed.
 */
export function KeptTexts() {
  const drafts = useAppStore((s) => s.drafts);
  const kept = Object.entries(drafts).filter(([key]) =>
    key.startsWith(KEPT_DIALOG_PREFIX),
  ) as [string, KeptEntry][];
  if (kept.length === 0) return null;
  return (
    <section
      role="region"
      aria-label="Kept from the last close"
      className="flex max-h-[40vh] shrink-0 flex-col gap-2 overflow-y-auto border-b border-border bg-bg3 px-4 py-2.5"
    >
      <h1 className="tx-md font-semibold text-orange">
        Typed before Wirevane last closed, and not stored
      </h1>
      <ul className="flex flex-col gap-2">
        {kept.map(([id, entry]) => (
          <Entry key={id} id={id} entry={entry} />
        ))}
      </ul>
    </section>
  );
}
