import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent,
} from "react";
import { createCard, listCards } from "../api";
import {
  removeCard,
  reloadCards,
  reorder,
  saveCard,
  savePaneCard,
  useCardsLoad,
  useProjectCards,
  useTickAfterMount,
} from "./useCards";
import { useToast } from "../shell/ToastProvider";
import { useAppStore } from "../store";
import type { Card, CardStatus, UpdateCardInput } from "../types/planning";
import { CardDetailPane, usePaneWidth } from "./CardDetailPane";
import { CardGrid } from "./CardGrid";
import { CardMenu, deleteCardMessage } from "./CardMenu";
import {
  kindCounts,
  nextStatus,
  visibleCards,
  type StatusFilter,
} from "./cardFilters";
import {
  CARD_FILTER_TABS,
  CARD_KIND_STYLES,
  CARD_STATUS_STYLES,
  EMPTY_CARD_FORM,
  type CardForm,
} from "./cardStyles";
import { moveAfter } from "./dragOrder";
import { failureText, useFailureToast } from "../shared/failure";
import { useBoxSize } from "../shared/useBoxSize";
import { ConfirmDelete } from "./Modal";
import { createInputOf, NewCardForm } from "./NewCardForm";
import { AllCardsIcon, CARD_KIND_ICONS } from "./planningIcons";
import { LoadNote, NoProject } from "../shared/LoadNote";

// A refused field in the words of the pane's sections.
const FIELD_WORDS: Record<string, string> = {
  title: "title",
  kind: "type",
  blueprint_id: "link",
  function_id: "link",
};

/** The card as stored now, put into every view; null when it is gone. */
async function storedCard(card: Card): Promise<Card | null> {
  const stored = (await listCards(card.project_id)).find(
    (c) => c.id === card.id,
  );
  if (stored) useAppStore.getState().putCard(stored);
  return stored ?? null;
}

/** What the pane takes as read for a refused field: the stored value (a link with its pair). */
function clashBase(field: string, stored: Card): Partial<CardForm> {
  if (field === "blueprint_id" || field === "function_id")
    return {
      blueprint_id: stored.blueprint_id ?? "",
      function_id: stored.function_id ?? "",
    };
  if (field === "title" || field === "kind") return { [field]: stored[field] };
  return {};
}

export function CardsBoard({ searchQuery }: { searchQuery?: string }) {
  const projectId = useAppStore((s) => s.activeProjectId);
  if (!projectId)
    return (
      <div className="flex h-full items-center justify-center">
        <NoProject text="Select a project to view cards" className="tx-md" />
      </div>
    );
  return <Board projectId={projectId} searchQuery={searchQuery} />;
}

type Menu = { x: number; y: number; card: Card };
type NewCard = { key: number; form: CardForm };

function Board({
  projectId,
  searchQuery,
}: {
  projectId: string;
  searchQuery?: string;
}) {
  const kindFilter = useAppStore((s) => s.cardKindFilter);
  const setKindFilter = useAppStore((s) => s.setCardKindFilter);
  const activeCardId = useAppStore((s) => s.activeCardId);
  const detailCardId = useAppStore((s) => s.detailCardId);
  const newCardTick = useAppStore((s) => s.newCardTick);
  const cardRefreshTick = useAppStore((s) => s.cardRefreshTick);
  const toast = useToast();
  const failed = useFailureToast();
  const cards = useProjectCards(projectId);
  const load = useCardsLoad(projectId);
  // Counts and the empty text only for a list that holds the project's answer.
  const held = useAppStore((s) => s.cardsProjectId === projectId);
  const [statusFilter, setStatusFilter] = useState<StatusFilter>("all");
  const [newCard, setNewCard] = useState<NewCard | null>(null);
  const [detail, setDetail] = useState<Card | null>(null);
  // Each opening starts the pane's form afresh from the card.
  const [paneKey, setPaneKey] = useState(0);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [confirm, setConfirm] = useState<Card | null>(null);
  const board = useRef<HTMLDivElement>(null);
  const [paneWidth, startPaneResize] = usePaneWidth(useBoxSize(board).width);

  const visible = useMemo(
    () => visibleCards(cards, kindFilter, statusFilter, searchQuery),
    [cards, kindFilter, statusFilter, searchQuery],
  );
  const counts = useMemo(() => kindCounts(cards), [cards]);

  const openNewCard = useCallback(() => {
    const kind = useAppStore.getState().cardKindFilter;
    setNewCard({
      key: Date.now(),
      form: { ...EMPTY_CARD_FORM, kind: kind === "all" ? "note" : kind },
    });
  }, []);

  useTickAfterMount(cardRefreshTick, reloadCards);
  useTickAfterMount(
    newCardTick,
    useCallback(() => {
      if (!useAppStore.getState().newCardPrefill) openNewCard();
    }, [openNewCard]),
  );

  const openCard = useCallback((card: Card) => {
    setDetail(card);
    setPaneKey((k) => k + 1);
    useAppStore.getState().setDetailCardId(card.id);
  }, []);
  // The page come back to shows what other pages stored meanwhile.
  useEffect(() => {
    const onFocus = () => void reloadCards();
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, []);

  useEffect(() => {
    if (!activeCardId) return;
    const card = cards.find((c) => c.id === activeCardId);
    if (!card) return;
    openCard(card);
    useAppStore.getState().setActiveCardId(null);
  }, [activeCardId, cards, openCard]);

  // The pane's card is part of this view; the sidebar's mark must not outlive it.
  useEffect(() => () => useAppStore.getState().setDetailCardId(null), []);

  // The pane shows the shared record, so a change made in another view shows here too; it
  // closes when the card is deleted anywhere in this page.
  const paneCard =
    detail && detailCardId === detail.id
      ? (cards.find((c) => c.id === detail.id) ?? detail)
      : null;

  const closeDetail = () => {
    setDetail(null);
    useAppStore.getState().setDetailCardId(null);
  };

  const setStatus = (card: Card, status: CardStatus) =>
    saveCard(card, { status }).then(
      () => true,
      (err: unknown) => {
        failed({ action: "Could not change the status" })(err);
        return false;
      },
    );

  const create = async (form: CardForm) => {
    const card = await createCard(createInputOf(projectId, form));
    setNewCard(null);
    useAppStore.getState().putCard(card);
    useAppStore.getState().bumpCardRefresh();
  };

  const save = async (
    card: Card,
    input: UpdateCardInput,
    base: CardForm,
  ): Promise<Card | { base: Partial<CardForm> } | null> => {
    const saved = await savePaneCard(card, input, base);
    switch (saved.outcome) {
      case "saved":
        setDetail(saved.card);
        toast.show("Card saved");
        return saved.card;
      case "changed":
        toast.show(
          "Card not saved: its description was changed elsewhere since you opened it. Your text is kept; save again to replace the other text.",
          "error",
        );
        return { base: { body: saved.theirs } };
      case "clash": {
        const stored = await storedCard(card);
        if (!stored) {
          toast.show("Failed to save card: it no longer exists", "error");
          return null;
        }
        toast.show(
          `Card not saved: its ${FIELD_WORDS[saved.field] ?? saved.field} was changed elsewhere since you opened it. Your change is kept; save again to replace the other one.`,
          "error",
        );
        return { base: clashBase(saved.field, stored) };
      }
      case "missing":
        toast.show("Failed to save card: it no longer exists", "error");
        return null;
      default:
        console.error(saved.error);
        toast.show(
          failureText(saved.error, { action: "Failed to save card" }),
          "error",
        );
        return null;
    }
  };

  const drop = useCallback(
    (draggedId: string, target: string) => {
      const order = moveAfter(
        cards.map((c) => c.id),
        draggedId,
        target,
      );
      if (!order) return;
      const byId = new Map(cards.map((c) => [c.id, c]));
      reorder(
        projectId,
        order.map((id) => byId.get(id)!),
      ).catch(failed({ action: "Could not move the card" }));
    },
    [cards, projectId, failed],
  );

  const FilterIcon =
    kindFilter === "all" ? AllCardsIcon : CARD_KIND_ICONS[kindFilter];

  return (
    <div className="flex h-full min-h-0 flex-col">
      {/* A board too narrow for one row puts the status filter and "+ New" on a row of their
          own, and then the tabs on as many rows as they need: nothing leaves the bar. */}
      <div className="@container flex min-h-9 shrink-0 flex-wrap items-center gap-x-1 border-b border-border px-3">
        <div
          role="tablist"
          aria-label="Card kinds"
          className="flex min-w-0 flex-wrap items-stretch gap-x-1"
        >
          {CARD_FILTER_TABS.map(({ kind, label }) => {
            const Icon = kind === "all" ? AllCardsIcon : CARD_KIND_ICONS[kind];
            const active = kind === kindFilter;
            return (
              <button
                key={kind}
                type="button"
                role="tab"
                aria-selected={active}
                aria-label={label}
                title={label}
                onClick={() => setKindFilter(kind)}
                className={`flex h-9 shrink-0 items-center gap-1.5 border-b-2 px-2 tx-base whitespace-nowrap ${
                  active
                    ? "border-accent text-fg"
                    : "border-transparent text-fg2 hover:text-fg"
                }`}
              >
                <Icon />
                {/* A narrow board keeps the tabs as icons; the name stays in the tooltip. */}
                <span className="hidden @[39rem]:inline">{label}</span>
                {held && counts[kind] > 0 && (
                  <span className="rounded-full bg-bg3 px-1.5 tx-xs text-fg2">
                    {counts[kind]}
                  </span>
                )}
              </button>
            );
          })}
        </div>
        <div className="ml-auto flex h-9 shrink-0 items-center gap-2">
          <select
            aria-label="Status filter"
            value={statusFilter}
            onChange={(e) => setStatusFilter(e.target.value as StatusFilter)}
            className="rounded-md border border-border2 bg-bg3 px-1.5 py-0.5 tx-base text-fg outline-none focus:border-accent"
          >
            <option value="all">All statuses</option>
            <option value="open">Open</option>
            <option value="in_progress">In Progress</option>
            <option value="done">Done</option>
          </select>
          <button
            type="button"
            onClick={openNewCard}
            className="rounded-md bg-accent px-2.5 py-1 tx-sm font-medium whitespace-nowrap text-bg hover:opacity-90"
          >
            + New
          </button>
        </div>
      </div>
      {/* The pane sits below the filter row, so it never covers the filters or "+ New". */}
      <div ref={board} className="flex min-h-0 flex-1">
        <div className="flex min-w-0 flex-1 flex-col">
          <LoadNote
            load={load}
            what="The cards"
            className={held ? "px-4 py-2 tx-base" : "m-auto tx-md"}
          />
          {!held ? null : visible.length === 0 ? (
            <div className="flex flex-1 flex-col items-center justify-center gap-2 tx-md text-fg3">
              <FilterIcon />
              <p>
                {kindFilter === "all"
                  ? "No cards yet"
                  : `No ${CARD_KIND_STYLES[kindFilter].label.toLowerCase()} cards`}
                {" — "}
                <button
                  type="button"
                  onClick={openNewCard}
                  className="text-accent hover:underline"
                >
                  create one
                </button>
              </p>
            </div>
          ) : (
            <CardGrid
              cards={visible}
              onOpen={openCard}
              onMenu={(card, e: MouseEvent) =>
                setMenu({ x: e.clientX, y: e.clientY, card })
              }
              onDelete={setConfirm}
              onCycleStatus={(card) =>
                void setStatus(card, nextStatus(card.status))
              }
              onDrop={drop}
            />
          )}
        </div>
        {paneCard && (
          <CardDetailPane
            key={paneKey}
            card={paneCard}
            width={paneWidth}
            onResizeStart={startPaneResize}
            onSave={(input, base) => save(paneCard, input, base)}
            onDelete={() =>
              void removeCard(paneCard).catch(
                failed({ action: "Could not delete the card" }),
              )
            }
            onCycleStatus={() =>
              void setStatus(paneCard, nextStatus(paneCard.status))
            }
            onClose={closeDetail}
          />
        )}
      </div>
      {newCard && (
        <NewCardForm
          key={newCard.key}
          initial={newCard.form}
          onCreate={create}
          onClose={() => setNewCard(null)}
        />
      )}
      {menu && (
        <CardMenu
          {...menu}
          statusStyles={CARD_STATUS_STYLES}
          onEdit={() => {
            openCard(menu.card);
            setMenu(null);
          }}
          onStatus={(status) =>
            void setStatus(menu.card, status).then(
              (done) => done && setMenu(null),
            )
          }
          onDelete={() => {
            setConfirm(menu.card);
            setMenu(null);
          }}
          onClose={() => setMenu(null)}
        />
      )}
      {confirm && (
        <ConfirmDelete
          title="Delete Card?"
          message={deleteCardMessage(confirm)}
          onCancel={() => setConfirm(null)}
          onConfirm={() => removeCard(confirm).then(() => setConfirm(null))}
        />
      )}
    </div>
  );
}
