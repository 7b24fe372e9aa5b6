// Line icons of the planning views, drawn in the current text colour.
import type { ReactNode } from "react";
import type { CardKind } from "../types/planning";
import { Icon as LineIcon } from "../shared/icons";

// Planning draws its icons a little bolder than the shell's, and never lets a row squeeze them.
const Icon = ({ size, children }: { size: number; children: ReactNode }) => (
  <LineIcon size={size} strokeWidth={2} className="shrink-0">
    {children}
  </LineIcon>
);

export const CARD_KIND_ICONS: Record<CardKind, () => ReactNode> = {
  bug: () => (
    <Icon size={13}>
      <rect x="8" y="6" width="8" height="14" rx="4" />
      <path d="M12 6V4M9 3l1.5 2M15 3l-1.5 2M4 10h4M16 10h4M4 15h4M16 15h4M12 10v10" />
    </Icon>
  ),
  feature: () => (
    <Icon size={13}>
      <path d="M12 2l3.1 6.3 6.9 1-5 4.9 1.2 6.8L12 17.8 5.8 21l1.2-6.8-5-4.9 6.9-1z" />
    </Icon>
  ),
  note: () => (
    <Icon size={13}>
      <path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z" />
      <path d="M14 2v6h6M8 13h8M8 17h8M8 9h2" />
    </Icon>
  ),
  design: () => (
    <Icon size={13}>
      <circle cx="12" cy="12" r="10" />
      <path d="M12 17s-4-3.6-4-6.5a4 4 0 0 1 8 0c0 2.9-4 6.5-4 6.5z" />
      <circle cx="12" cy="10.5" r="1.2" />
    </Icon>
  ),
};

export const AllCardsIcon = () => (
  <Icon size={13}>
    <rect x="3" y="3" width="7" height="7" rx="1" />
    <rect x="14" y="3" width="7" height="7" rx="1" />
    <rect x="3" y="14" width="7" height="7" rx="1" />
    <rect x="14" y="14" width="7" height="7" rx="1" />
  </Icon>
);

export const GripIcon = () => (
  <svg
    width="10"
    height="14"
    viewBox="0 0 10 14"
    aria-hidden="true"
    fill="currentColor"
  >
    {[2, 7, 12].map((y) =>
      [2.5, 7.5].map((x) => <circle key={`${x}-${y}`} cx={x} cy={y} r="1.3" />),
    )}
  </svg>
);

export const PlusIcon = ({ size = 14 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M12 5v14M5 12h14" />
  </Icon>
);

export const TrashIcon = () => (
  <Icon size={13}>
    <path d="M3 6h18M8 6V4h8v2M6 6l1 14h10l1-14M10 11v6M14 11v6" />
  </Icon>
);

export const ChevronRight = ({ open = false }: { open?: boolean }) => (
  <span
    aria-hidden="true"
    className={`inline-flex transition-transform ${open ? "rotate-90" : ""}`}
  >
    <Icon size={12}>
      <path d="M9 6l6 6-6 6" />
    </Icon>
  </span>
);

export const BackIcon = () => (
  <Icon size={14}>
    <path d="M15 6l-6 6 6 6" />
  </Icon>
);

export const LinkIcon = () => (
  <Icon size={13}>
    <path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1" />
    <path d="M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1" />
  </Icon>
);

export const CheckIcon = ({ size = 12 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M5 12l5 5 9-10" />
  </Icon>
);

export const ExpandIcon = ({ collapse }: { collapse: boolean }) => (
  <Icon size={13}>
    {collapse ? (
      <path d="M7 10l5-5 5 5M7 19l5-5 5 5" />
    ) : (
      <path d="M7 5l5 5 5-5M7 14l5 5 5-5" />
    )}
  </Icon>
);

export const DocumentIcon = () => (
  <Icon size={40}>
    <path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z" />
    <path d="M14 2v6h6M8 13h8M8 17h5" />
  </Icon>
);
