import {
  useMemo,
  useRef,
  useState,
  type MouseEvent,
  type ReactNode,
} from "react";
import type { Card, CardStatus, UpdateCardInput } from "../types/planning";
import {
  cardChanges,
  cardDraftKey,
  formChanged,
  type CardDraft,
  formTouched,
  withStoredCard,
  type PaneForms,
} from "./cardChanges";
import { KindButtons, LinkSelects } from "./CardFields";
import {
  CARD_KIND_STYLES,
  CARD_STATUS_STYLES,
  type CardForm,
} from "./cardStyles";
import { useCardLink } from "./CardTile";
import { LongTextArea } from "./LongTextArea";
import { BUTTON, INPUT, PRIMARY_BUTTON } from "./Modal";
import {
  clampDetailWidth,
  readDetailWidth,
  shownDetailWidth,
  writeDetailWidth,
} from "./planningStorage";
import { CARD_KIND_ICONS } from "./planningIcons";
import { Isolated } from "../shared/Isolated";
import { handOnTypedText, useAppStore } from "../store";

function formOfCard(card: Card): CardForm {
  return {
    kind: card.kind,
    title: card.title,
    body: card.body ?? "",
    blueprint_id: card.blueprint_id ?? "",
    function_id: card.function_id ?? "",
  };
}

const localDate = (seconds: number) =>
  new Date(seconds * 1000).toLocaleDateString();

function Section({ label, children }: { label: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-1.5">
      <h3 className="tx-xs font-semibold tracking-wider text-fg3 uppercase">
        {label}
      </h3>
      {children}
    </section>
  );
}

/**
 * The pane's width, read once from storage and shown up to what the board holds beside one
 * column of cards; a drag of the left edge moves it from the width shown and ends within the
 * drag's limits, also when the pointer did not move.
 */
export function usePaneWidth(boardWidth: number) {
  const [stored, setStored] = useState(readDetailWidth);
  const width = shownDetailWidth(stored, boardWidth);
  const startResize = (e: MouseEvent) => {
    e.preventDefault();
    const startX = e.clientX;
    let current = clampDetailWidth(width, boardWidth);
    const move = (ev: globalThis.MouseEvent) => {
      current = clampDetailWidth(width + (startX - ev.clientX), boardWidth);
      setStored(current);
    };
    const up = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
      setStored(current);
      writeDetailWidth(current);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };
  return [width, startResize] as const;
}

export function CardDetailPane({
  card,
  width,
  onResizeStart,
  onSave,
  onDelete,
  onCycleStatus,
  onClose,
}: {
  card: Card;
  width: number;
  onResizeStart: (e: MouseEvent) => void;
  /**
   * Writes the changed fields over the values the form was filled with: the stored card, the
   * values stored elsewhere of the fields a refused save found changed, or null when nothing was
   * stored.
   */
  onSave: (
    input: UpdateCardInput,
    base: CardForm,
  ) => Promise<Card | { base: Partial<CardForm> } | null>;
  onDelete: () => void;
  onCycleStatus: () => void;
  onClose: () => void;
}) {
  // What the form was filled with: a save sends only what differs from it, and a newer stored
  // card shows in the fields the user has not touched. While the form holds changes it is kept
  // in the store as the card's draft, so leaving the pane in any way keeps them for the next
  // opening of the card; a save or "Discard" ends the draft.
  const stored = useMemo(() => formOfCard(card), [card]);
  const draftKey = cardDraftKey(card.id);
  const draft = useAppStore((s) => s.drafts[draftKey]) as PaneForms | undefined;
  const current = withStoredCard(
    draft ?? { base: stored, form: stored },
    stored,
  );
  const { form } = current;
  const unsaved = formChanged(current);
  // The form as last drawn, which a save reads after the editor's unsent keys reached it.
  const drawn = useRef(current);
  drawn.current = current;
  const setPanes = (change: (p: PaneForms) => PaneForms) => {
    const { drafts, setDraft } = useAppStore.getState();
    const kept = drafts[draftKey] as PaneForms | undefined;
    const next = change(withStoredCard(kept ?? drawn.current, stored));
    drawn.current = next;
    const draft: CardDraft = {
      ...next,
      owner: { list: "cards", projectId: card.project_id, id: card.id },
    };
    setDraft(draftKey, formTouched(next) ? draft : undefined);
  };
  const setForm = (form: CardForm) => setPanes((p) => ({ ...p, form }));
  const [saving, setSaving] = useState(false);
  const { blueprint, fn } = useCardLink(card);

  const KindIcon = CARD_KIND_ICONS[card.kind] ?? CARD_KIND_ICONS.note;
  const status =
    CARD_STATUS_STYLES[card.status as CardStatus] ?? CARD_STATUS_STYLES.open;

  const save = async () => {
    handOnTypedText();
    const { base, form } = drawn.current;
    if (saving || form.title.trim() === "") return;
    setSaving(true);
    const sent = { ...form, title: form.title.trim() };
    try {
      const result = await onSave(cardChanges(base, form), base);
      if (result === null) return;
      // Refused: the user's change stays, and a second save replaces the other one knowingly.
      if ("base" in result)
        setPanes((p) => ({ ...p, base: { ...p.base, ...result.base } }));
      else
        setPanes((p) =>
          withStoredCard(
            // The title is stored without its end blanks: the form shows it so, with no draft left.
            {
              base: sent,
              form:
                p.form.title.trim() === sent.title
                  ? { ...p.form, title: sent.title }
                  : p.form,
            },
            formOfCard(result),
          ),
        );
    } finally {
      setSaving(false);
    }
  };

  return (
    <aside
      aria-label="Card details"
      style={{ width }}
      className="relative flex h-full shrink-0 flex-col border-l border-border bg-bg2"
    >
      <div
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize card details"
        onMouseDown={onResizeStart}
        className="absolute top-0 left-0 h-full w-1 cursor-col-resize hover:bg-accent/40"
      />
      <header className="flex items-center gap-2 border-b border-border px-4 py-2.5">
        <span style={{ color: CARD_KIND_STYLES[card.kind]?.color }}>
          <KindIcon />
        </span>
        <span
          style={{ color: status.color, borderColor: status.color }}
          className="rounded-full border px-2 py-0.5 tx-xs font-medium"
        >
          {status.label}
        </span>
        <button
          type="button"
          title="Cycle status"
          onClick={onCycleStatus}
          className={BUTTON}
        >
          ⟳ Status
        </button>
        <span className="flex-1" />
        <button
          type="button"
          aria-label="Close details"
          onClick={onClose}
          className="rounded px-1.5 tx-md text-fg3 hover:bg-bg3 hover:text-fg"
        >
          ✕
        </button>
      </header>
      <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto p-4">
        <Section label="Title">
          <input
            aria-label="Card title"
            dir="auto"
            placeholder="Title…"
            value={form.title}
            onChange={(e) => setForm({ ...form, title: e.target.value })}
            className={INPUT}
          />
        </Section>
        <Section label="Type">
          <KindButtons
            value={form.kind}
            onChange={(kind) => setForm({ ...form, kind })}
          />
        </Section>
        <Section label="Description">
          <LongTextArea
            aria-label="Card description"
            dir="auto"
            spellCheck={false}
            rows={20}
            placeholder="Add a description…"
            value={form.body}
            onChange={(body) =>
              setPanes((p) => ({ ...p, form: { ...p.form, body } }))
            }
            className={`${INPUT} resize-y focus-within:border-accent`}
            longHeight={360}
          />
        </Section>
        <Section label="Linked to">
          <LinkSelects
            form={form}
            onChange={(link) => setForm({ ...form, ...link })}
          />
          {blueprint && (
            <div className="flex min-w-0 flex-wrap gap-1.5 font-mono tx-xs text-accent">
              <Isolated
                text={blueprint.name}
                cut
                className="max-w-full rounded bg-bg3 px-1.5 py-0.5"
              />
              {fn && (
                <Isolated
                  text={fn.name}
                  cut
                  className="max-w-full rounded bg-bg3 px-1.5 py-0.5"
                />
              )}
            </div>
          )}
        </Section>
        <div className="flex flex-col gap-0.5 tx-sm text-fg3">
          <p>By {card.created_by === "ai" ? "AI" : "User"}</p>
          <p>Created {localDate(card.created_at)}</p>
          <p>Updated {localDate(card.updated_at)}</p>
        </div>
      </div>
      {unsaved && (
        <div
          role="note"
          className="flex items-center gap-2 border-t border-border px-4 py-2 tx-sm text-orange"
        >
          <span className="flex-1">Unsaved changes</span>
          <button
            type="button"
            onClick={() => useAppStore.getState().setDraft(draftKey, undefined)}
            className={BUTTON}
          >
            Discard
          </button>
        </div>
      )}
      <footer className="flex justify-between gap-2 border-t border-border px-4 py-3">
        <button
          type="button"
          onClick={onDelete}
          className={`${BUTTON} text-red`}
        >
          Delete
        </button>
        <button
          type="button"
          disabled={saving || form.title.trim() === ""}
          onClick={() => void save()}
          className={PRIMARY_BUTTON}
        >
          {saving ? "Saving…" : "Save"}
        </button>
      </footer>
    </aside>
  );
}
