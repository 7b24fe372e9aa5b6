import type { Card, CardStatus } from "../types/planning";
import { CARD_STATUSES } from "./cardFilters";
import { MenuHeading, MenuItem, MenuSeparator, PopupMenu } from "./PopupMenu";
import { Isolated } from "../shared/Isolated";

/** The right-click menu of a card, on the board and in the sidebar list. */
export function CardMenu({
  x,
  y,
  card,
  statusStyles,
  onEdit,
  onStatus,
  onDelete,
  onClose,
}: {
  x: number;
  y: number;
  card: Card;
  statusStyles: Record<CardStatus, { label: string; color: string }>;
  onEdit: () => void;
  onStatus: (status: CardStatus) => void;
  onDelete: () => void;
  onClose: () => void;
}) {
  return (
    <PopupMenu x={x} y={y} label="Card menu" minWidth={160} onClose={onClose}>
      <MenuItem onChoose={onEdit}>✎ Edit card</MenuItem>
      <MenuSeparator />
      <MenuHeading>Status</MenuHeading>
      {CARD_STATUSES.map((status) => {
        const { label, color } = statusStyles[status];
        return (
          <MenuItem
            key={status}
            color={color}
            onChoose={() => onStatus(status)}
          >
            {`${card.status === status ? "● " : "○ "}${label}`}
          </MenuItem>
        );
      })}
      <MenuSeparator />
      <MenuItem onChoose={onDelete}>Delete…</MenuItem>
    </PopupMenu>
  );
}

export const deleteCardMessage = (card: Card) => (
  <>
    "<Isolated text={card.title} />" will be permanently deleted.
  </>
);
