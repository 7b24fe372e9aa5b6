import {
  useCallback,
  useEffect,
  useMemo,
  useState,
  type MouseEvent,
} from "react";
import { createCard, deleteCard, reorderCards, updateCard } from "../api";
import { useProjectCards, useTickAfterMount } from "./useCards";
import { useToast } from "../shell/ToastProvider";
import { useAppStore } from "../store";
import type { Card, CardStatus } from "../types/planning";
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
import { ConfirmDelete, INPUT } from "./Modal";
import { createInputOf, NewCardForm } from "./NewCardForm";
import { AllCardsIcon, CARD_KIND_ICONS } from "./planningIcons";

export function CardsBoard({ searchQuery }: { searchQuery?: string }) {
  const projectId = useAppStore((s) => s.activeProjectId);
  if (!projectId)
    return (
      <div className="flex h-full items-center justify-center tx-md text-fg3">
        Select a project to view cards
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
  const newCardTick = useAppStore((s) => s.newCardTick);
  const cardRefreshTick = useAppStore((s) => s.cardRefreshTick);
  const toast = useToast();
  const { cards, setCards, reload } = useProjectCards(projectId);
  const [statusFilter, setStatusFilter] = useState<StatusFilter>("all");
  const [newCard, setNewCard] = useState<NewCard | null>(null);
  const [detail, setDetail] = useState<Card | null>(null);
  // Each opening starts the pane's form afresh from the card.
  const [paneKey, setPaneKey] = useState(0);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [confirm, setConfirm] = useState<Card | null>(null);
  const [paneWidth, startPaneResize] = usePaneWidth();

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

  useTickAfterMount(cardRefreshTick, reload);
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

  useEffect(() => {
    if (!activeCardId) return;
    const card = cards.find((c) => c.id === activeCardId);
    if (!card) return;
    openCard(card);
    useAppStore.getState().setActiveCardId(null);
  }, [activeCardId, cards, openCard]);

  // The pane's card is part of this view; the sidebar's mark must not outlive it.
  useEffect(() => () => useAppStore.getState().setDetailCardId(null), []);

  const closeDetail = () => {
    setDetail(null);
    useAppStore.getState().setDetailCardId(null);
  };

  const setStatus = async (card: Card, status: CardStatus) => {
    await updateCard(card.id, { status });
    await reload();
    setDetail((d) => (d && d.id === card.id ? { ...d, status } : d));
  };

  const cycleFromPane = (card: Card) => {
    const status = nextStatus(card.status);
    setDetail({ ...card, status });
    setStatus(card, status).catch(console.error);
  };

  const remove = async (card: Card) => {
    await deleteCard(card.id);
    await reload();
  };

  const create = async (form: CardForm) => {
    await createCard(createInputOf(projectId, form));
    setNewCard(null);
    await reload();
    useAppStore.getState().bumpCardRefresh();
  };

  const save = async (card: Card, form: CardForm) => {
    const input = {
      kind: form.kind,
      title: form.title.trim(),
      body: form.body === "" ? null : form.body,
      blueprint_id: form.blueprint_id === "" ? null : form.blueprint_id,
      function_id: form.function_id === "" ? null : form.function_id,
    };
    try {
      await updateCard(card.id, input);
    } catch (err) {
      console.error(err);
      toast.show("Failed to save card", "error");
      return;
    }
    await reload();
    setDetail((d) => (d && d.id === card.id ? { ...d, ...input } : d));
    toast.show("Card saved");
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
      setCards(order.map((id) => byId.get(id)!));
      reorderCards(order).catch(console.error);
    },
    [cards, setCards],
  );

  const FilterIcon =
    kindFilter === "all" ? AllCardsIcon : CARD_KIND_ICONS[kindFilter];

  return (
    <div className="flex h-full min-h-0">
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex h-9 shrink-0 items-center gap-1 border-b border-border px-3">
          <div
            role="tablist"
            aria-label="Card kinds"
            className="flex h-full items-stretch gap-1"
          >
            {CARD_FILTER_TABS.map(({ kind, label }) => {
              const Icon =
                kind === "all" ? AllCardsIcon : CARD_KIND_ICONS[kind];
              const active = kind === kindFilter;
              return (
                <button
                  key={kind}
                  type="button"
                  role="tab"
                  aria-selected={active}
                  onClick={() => setKindFilter(kind)}
                  className={`flex items-center gap-1.5 border-b-2 px-2 tx-base ${
                    active
                      ? "border-accent text-fg"
                      : "border-transparent text-fg2 hover:text-fg"
                  }`}
                >
                  <Icon />
                  {label}
                  {counts[kind] > 0 && (
                    <span className="rounded-full bg-bg3 px-1.5 tx-xs text-fg2">
                      {counts[kind]}
                    </span>
                  )}
                </button>
              );
            })}
          </div>
          <span className="flex-1" />
          <select
            aria-label="Status filter"
            value={statusFilter}
            onChange={(e) => setStatusFilter(e.target.value as StatusFilter)}
            className={`${INPUT} w-auto py-0.5`}
          >
            <option value="all">All statuses</option>
            <option value="open">Open</option>
            <option value="in_progress">In Progress</option>
            <option value="done">Done</option>
          </select>
          <button
            type="button"
            onClick={openNewCard}
            className="ml-2 shrink-0 rounded-md bg-accent px-2.5 py-1 tx-sm font-medium whitespace-nowrap text-bg hover:opacity-90"
          >
            + New
          </button>
        </div>
        {visible.length === 0 ? (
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
              setStatus(card, nextStatus(card.status)).catch(console.error)
            }
            onDrop={drop}
          />
        )}
      </div>
      {detail && (
        <CardDetailPane
          key={paneKey}
          card={detail}
          width={paneWidth}
          onResizeStart={startPaneResize}
          onSave={(form) => save(detail, form)}
          onDelete={() => {
            deleteCard(detail.id)
              .then(() => {
                closeDetail();
                return reload();
              })
              .catch(console.error);
          }}
          onCycleStatus={() => cycleFromPane(detail)}
          onClose={closeDetail}
        />
      )}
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
            setStatus(menu.card, status).then(
              () => setMenu(null),
              console.error,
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
          onConfirm={() =>
            remove(confirm).then(() => setConfirm(null), console.error)
          }
        />
      )}
    </div>
  );
}
