import type { MouseEvent, PointerEvent } from "react";
import { useAppStore } from "../store";
import type { Card } from "../types/planning";
import { CARD_KIND_STYLES, CARD_STATUS_STYLES } from "./cardStyles";
import { CARD_KIND_ICONS, GripIcon } from "./planningIcons";
import { textPreview } from "./textPreview";
import { Isolated } from "../shared/Isolated";

export const TILE_HEIGHT = 200;

/** The Blueprint (and function) a card links, when the store holds them. */
export function useCardLink(card: Pick<Card, "blueprint_id" | "function_id">) {
  const blueprint = useAppStore((s) =>
    card.blueprint_id
      ? s.blueprints.find((b) => b.id === card.blueprint_id)
      : undefined,
  );
  const fn = useAppStore((s) =>
    card.function_id
      ? s.functions.find((f) => f.id === card.function_id)
      : undefined,
  );
  return { blueprint, fn };
}

export function CardTile({
  card,
  onOpen,
  onMenu,
  onDelete,
  onCycleStatus,
  onGripDown,
}: {
  card: Card;
  onOpen: () => void;
  onMenu: (e: MouseEvent) => void;
  onDelete: () => void;
  onCycleStatus: () => void;
  onGripDown?: (e: PointerEvent<HTMLElement>) => void;
}) {
  const kind = CARD_KIND_STYLES[card.kind] ?? CARD_KIND_STYLES.note;
  const status = CARD_STATUS_STYLES[card.status] ?? CARD_STATUS_STYLES.open;
  const KindIcon = CARD_KIND_ICONS[card.kind] ?? CARD_KIND_ICONS.note;
  const { blueprint, fn } = useCardLink(card);

  const openLink = (e: MouseEvent) => {
    e.stopPropagation();
    if (!blueprint) return;
    const store = useAppStore.getState();
    store.setActiveRailSection("blueprints");
    store.setActiveBlueprint(blueprint.id);
    if (fn) store.setActiveFunction(fn.id);
  };

  return (
    <article
      aria-label={card.title || "Untitled"}
      data-context-menu=""
      data-card-id={card.id}
      onClick={onOpen}
      onContextMenu={(e) => {
        e.preventDefault();
        onMenu(e);
      }}
      style={{ height: TILE_HEIGHT, borderLeftColor: kind.color }}
      className="group flex cursor-pointer flex-col gap-2 overflow-hidden rounded-md border border-l-[3px] border-border bg-bg2 p-3 hover:border-border2"
    >
      <div className="flex items-center gap-1.5">
        <span
          role="button"
          aria-label="Drag to reorder"
          onPointerDown={onGripDown}
          onClick={(e) => e.stopPropagation()}
          className="cursor-grab touch-none text-fg3 opacity-0 group-hover:opacity-100"
        >
          <GripIcon />
        </span>
        <span style={{ color: kind.color }}>
          <KindIcon />
        </span>
        <h3
          title={card.title}
          className="min-w-0 flex-1 truncate tx-md font-medium text-fg"
        >
          <Isolated text={card.title} />
        </h3>
        {card.created_by === "ai" && (
          <span className="rounded bg-accent/15 px-1 tx-xs font-semibold text-accent">
            AI
          </span>
        )}
        <button
          type="button"
          title="Delete"
          aria-label="Delete"
          onClick={(e) => {
            e.stopPropagation();
            onDelete();
          }}
          className="rounded px-1 tx-sm text-fg3 opacity-0 group-hover:opacity-100 hover:text-red"
        >
          ✕
        </button>
      </div>
      {card.body && (
        <p className="line-clamp-3 tx-base break-words whitespace-pre-line text-fg2">
          <Isolated text={textPreview(card.body, 3)} />
        </p>
      )}
      <div className="mt-auto flex min-w-0 flex-col items-start gap-1.5">
        {blueprint && (
          <button
            type="button"
            title="Open in Blueprints"
            onClick={openLink}
            className="max-w-full truncate rounded bg-bg3 px-1.5 py-0.5 font-mono tx-xs text-accent hover:bg-bg4"
          >
            <Isolated text={blueprint.name} />
            {fn && (
              <>
                {" / "}
                <Isolated text={fn.name} />
              </>
            )}
          </button>
        )}
        <button
          type="button"
          title="Click to change status"
          onClick={(e) => {
            e.stopPropagation();
            onCycleStatus();
          }}
          style={{ color: status.color, borderColor: status.color }}
          className="rounded-full border px-2 py-0.5 tx-xs font-medium"
        >
          {status.label}
        </button>
      </div>
    </article>
  );
}
