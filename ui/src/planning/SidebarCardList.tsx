import { useMemo, useState, type ReactNode } from "react";
import { useAppStore, type CardKindFilter } from "../store";
import type { Card } from "../types/planning";
import { groupCards } from "./cardFilters";
import { CardMenu, deleteCardMessage } from "./CardMenu";
import { SIDEBAR_CARD_GROUPS, SIDEBAR_CARD_STATUSES } from "./cardStyles";
import { ConfirmDelete } from "./Modal";
import { readExpandedGroups, writeExpandedGroups } from "./planningStorage";
import { CheckIcon, ChevronRight, ExpandIcon, PlusIcon } from "./planningIcons";
import { useFailureToast } from "../shared/failure";
import {
  reloadCards,
  removeCard,
  saveCard,
  useCardsLoad,
  useProjectCards,
  useTickAfterMount,
} from "./useCards";
import { LoadNote, NoProject } from "../shared/LoadNote";
import { VirtualRows } from "../shared/VirtualRows";
import { Isolated } from "../shared/Isolated";

const ROW_HEIGHT = 26;

type Row =
  | { type: "group"; kind: CardKindFilter; count: number }
  | { type: "card"; card: Card }
  | { type: "empty"; kind: CardKindFilter };

const HEADER_BUTTON =
  "flex h-6 w-6 items-center justify-center rounded text-fg3 hover:bg-bg3 hover:text-fg";

/** The sidebar's Cards body: the active project's cards grouped by kind. */
export function SidebarCardList() {
  const projectId = useAppStore((s) => s.activeProjectId);
  const kindFilter = useAppStore((s) => s.cardKindFilter);
  const detailCardId = useAppStore((s) => s.detailCardId);
  const cardRefreshTick = useAppStore((s) => s.cardRefreshTick);
  const cards = useProjectCards(projectId);
  const load = useCardsLoad(projectId);
  // Groups and counts only for a list that holds the project's answer.
  const held = useAppStore(
    (s) => projectId !== null && s.cardsProjectId === projectId,
  );
  const failed = useFailureToast();
  const [expanded, setExpanded] = useState(readExpandedGroups);
  const [search, setSearch] = useState("");
  const [hideDone, setHideDone] = useState(false);
  const [menu, setMenu] = useState<{ x: number; y: number; card: Card } | null>(
    null,
  );
  const [confirm, setConfirm] = useState<Card | null>(null);

  useTickAfterMount(cardRefreshTick, reloadCards);

  const changeExpanded = (next: Set<CardKindFilter>) => {
    setExpanded(next);
    writeExpandedGroups(next);
  };
  const toggleGroup = (kind: CardKindFilter) => {
    const next = new Set(expanded);
    if (!next.delete(kind)) next.add(kind);
    changeExpanded(next);
  };
  const allExpanded = SIDEBAR_CARD_GROUPS.every((g) => expanded.has(g.kind));

  const filtering = search.trim() !== "" || hideDone;
  const rows = useMemo(() => {
    const list: Row[] = [];
    for (const { kind } of SIDEBAR_CARD_GROUPS) {
      const groupList = groupCards(cards, kind, hideDone, search);
      list.push({ type: "group", kind, count: groupList.length });
      if (!expanded.has(kind)) continue;
      if (groupList.length === 0) list.push({ type: "empty", kind });
      for (const card of groupList) list.push({ type: "card", card });
    }
    return list;
  }, [cards, hideDone, search, expanded]);

  const renderRow = (index: number): ReactNode => {
    const row = rows[index];
    if (row.type === "group") {
      const group = SIDEBAR_CARD_GROUPS.find((g) => g.kind === row.kind)!;
      const open = expanded.has(row.kind);
      return (
        <div
          key={`g-${row.kind}`}
          role="listitem"
          style={{ height: ROW_HEIGHT }}
          className="flex items-center gap-1 px-2"
        >
          <button
            type="button"
            aria-label={`${open ? "Collapse" : "Expand"} ${group.label}`}
            aria-expanded={open}
            onClick={() => toggleGroup(row.kind)}
            className="text-fg3 hover:text-fg"
          >
            <ChevronRight open={open} />
          </button>
          <button
            type="button"
            onClick={() => {
              useAppStore.getState().setCardKindFilter(row.kind);
              toggleGroup(row.kind);
            }}
            style={{ color: group.color }}
            className={`flex min-w-0 flex-1 items-center gap-2 tx-base ${
              kindFilter === row.kind ? "font-bold" : ""
            }`}
          >
            <span
              className="h-2 w-2 shrink-0 rounded-full"
              style={{ background: group.dot }}
            />
            <span>{group.label}</span>
            <span className="tx-xs text-fg3">{row.count}</span>
          </button>
        </div>
      );
    }
    if (row.type === "empty")
      return (
        <div
          key={`e-${row.kind}`}
          style={{ height: ROW_HEIGHT }}
          className="flex items-center pl-9 tx-sm text-fg3 italic"
        >
          {filtering ? "No results" : "Empty"}
        </div>
      );
    const { card } = row;
    const marked = card.id === detailCardId;
    return (
      <div
        key={`c-${index}-${card.id}`}
        role="listitem"
        style={{ height: ROW_HEIGHT }}
        className="pr-1.5 pl-7"
      >
        <button
          type="button"
          title={card.title}
          aria-current={marked ? "true" : undefined}
          onClick={() => useAppStore.getState().setActiveCardId(card.id)}
          onContextMenu={(e) => {
            e.preventDefault();
            setMenu({ x: e.clientX, y: e.clientY, card });
          }}
          className={`flex h-full w-full items-center gap-2 rounded px-2 text-left tx-base ${
            marked
              ? "bg-accent/10 text-fg"
              : "text-fg2 hover:bg-bg3 hover:text-fg"
          }`}
        >
          <Isolated
            text={card.title || "Untitled"}
            className={`min-w-0 flex-1 truncate ${card.title ? "" : "italic"}`}
          />
          {marked && (
            <span className="h-1.5 w-1.5 shrink-0 rounded-full bg-accent shadow-[0_0_6px_var(--color-accent)]" />
          )}
        </button>
      </div>
    );
  };

  const setStatus = async (card: Card, status: Card["status"]) => {
    await saveCard(card, { status });
    setMenu(null);
  };

  return (
    <div data-context-menu="" className="flex h-full min-h-0 flex-col">
      <div className="flex items-center gap-0.5 px-3 pt-2 pb-1">
        <h2 className="flex-1 tx-xs font-semibold tracking-wider text-fg3 uppercase">
          Cards
        </h2>
        <button
          type="button"
          title={hideDone ? "Show done" : "Hide done"}
          aria-pressed={hideDone}
          onClick={() => setHideDone(!hideDone)}
          className={HEADER_BUTTON}
          style={hideDone ? { color: "var(--color-accent)" } : undefined}
        >
          <CheckIcon />
        </button>
        <button
          type="button"
          title={allExpanded ? "Collapse all" : "Expand all"}
          onClick={() =>
            changeExpanded(
              allExpanded
                ? new Set()
                : new Set(SIDEBAR_CARD_GROUPS.map((g) => g.kind)),
            )
          }
          className={HEADER_BUTTON}
        >
          <ExpandIcon collapse={allExpanded} />
        </button>
        <button
          type="button"
          title="New card"
          onClick={() => useAppStore.getState().triggerNewCard()}
          className={HEADER_BUTTON}
        >
          <PlusIcon size={13} />
        </button>
      </div>
      <div className="relative px-3 pb-2">
        <input
          aria-label="Search cards"
          placeholder="Search cards…"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
          className="w-full rounded-md border border-border2 bg-bg3 py-1 pr-6 pl-2 tx-base text-fg outline-none placeholder:text-fg3 focus:border-accent"
        />
        {search !== "" && (
          <button
            type="button"
            aria-label="Clear search"
            onClick={() => setSearch("")}
            className="absolute top-1 right-4 px-1 tx-sm text-fg3 hover:text-fg"
          >
            ✕
          </button>
        )}
      </div>
      {projectId === null ? (
        <NoProject text="Select a project to start" />
      ) : (
        <LoadNote load={load} what="The cards" />
      )}
      {held && (
        <VirtualRows
          count={rows.length}
          rowHeight={ROW_HEIGHT}
          label="Card groups"
          role="list"
          renderRow={renderRow}
        />
      )}
      {menu && (
        <CardMenu
          {...menu}
          statusStyles={SIDEBAR_CARD_STATUSES}
          onEdit={() => {
            useAppStore.getState().setActiveCardId(menu.card.id);
            setMenu(null);
          }}
          onStatus={(status) =>
            setStatus(menu.card, status).catch(
              failed({ action: "Could not change the status" }),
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
