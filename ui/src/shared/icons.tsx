// Line icons of the shell, drawn in the current text colour.
import type { ReactNode } from "react";

export function Icon({
  size = 18,
  strokeWidth = 1.8,
  className,
  children,
}: {
  size?: number;
  strokeWidth?: number;
  className?: string;
  children: ReactNode;
}) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      className={className}
    >
      {children}
    </svg>
  );
}

export const HomeIcon = () => (
  <Icon>
    <path d="M3 11l9-7 9 7v9a1 1 0 0 1-1 1h-5v-6H9v6H4a1 1 0 0 1-1-1z" />
  </Icon>
);
export const BlueprintIcon = ({ size }: { size?: number } = {}) => (
  <Icon size={size}>
    <rect x="3" y="4" width="7" height="6" rx="1" />
    <rect x="14" y="14" width="7" height="6" rx="1" />
    <path d="M10 7h3a2 2 0 0 1 2 2v5" />
  </Icon>
);
export const CardsIcon = () => (
  <Icon>
    <rect x="3" y="4" width="6" height="16" rx="1" />
    <rect x="11" y="4" width="6" height="10" rx="1" />
    <path d="M19 4h2v7h-2" />
  </Icon>
);
export const DesignIcon = () => (
  <Icon>
    <path d="M4 20h4L19 9l-4-4L4 16z" />
    <path d="M13 7l4 4" />
  </Icon>
);
export const CppIcon = () => (
  <Icon>
    <path d="M9 7a5 5 0 1 0 0 10" />
    <path d="M14 12h6M17 9v6" />
  </Icon>
);
export const SnapshotIcon = () => (
  <Icon>
    <rect x="3" y="3" width="7" height="7" rx="1" />
    <rect x="14" y="3" width="7" height="7" rx="1" />
    <rect x="3" y="14" width="7" height="7" rx="1" />
    <rect x="14" y="14" width="7" height="7" rx="1" />
  </Icon>
);
export const GraphIcon = () => (
  <Icon>
    <circle cx="6" cy="6" r="2.5" />
    <circle cx="18" cy="8" r="2.5" />
    <circle cx="10" cy="18" r="2.5" />
    <path d="M8.3 7l7.4.8M7 8.3l2.2 7.4M16.4 10l-4.6 6" />
  </Icon>
);
export const ProjectsIcon = () => (
  <Icon>
    <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
  </Icon>
);
export const SettingsIcon = () => (
  <Icon>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" />
  </Icon>
);
export const FunctionIcon = ({ size }: { size?: number } = {}) => (
  <Icon size={size}>
    <path d="M14 4h-1a3 3 0 0 0-3 3v10a3 3 0 0 1-3 3H6M7 11h7" />
  </Icon>
);
export const ClockIcon = () => (
  <Icon size={14}>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 7v5l3 2" />
  </Icon>
);
export const EyeIcon = ({ open }: { open: boolean }) => (
  <Icon size={14}>
    <path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z" />
    <circle cx="12" cy="12" r="3" />
    {!open && <path d="M4 4l16 16" />}
  </Icon>
);
export const ChevronIcon = ({ left }: { left: boolean }) => (
  <Icon size={12}>
    <path d={left ? "M15 6l-6 6 6 6" : "M9 6l6 6-6 6"} />
  </Icon>
);
export const DownloadIcon = () => (
  <Icon size={16}>
    <path d="M12 4v11M7 10l5 5 5-5M5 20h14" />
  </Icon>
);
export const UploadIcon = () => (
  <Icon size={16}>
    <path d="M12 16V5M7 10l5-5 5 5M5 20h14" />
  </Icon>
);
export const RefreshIcon = () => (
  <Icon size={16}>
    <path d="M20 12a8 8 0 1 1-2.3-5.6M20 4v5h-5" />
  </Icon>
);

// Small line icons of rows and buttons.

export const PlusIcon = () => (
  <Icon size={14}>
    <path d="M12 5v14M5 12h14" />
  </Icon>
);
export const ReloadIcon = () => (
  <Icon size={14}>
    <path d="M20 11a8 8 0 0 0-14.9-3.9M4 4v4h4M4 13a8 8 0 0 0 14.9 3.9M20 20v-4h-4" />
  </Icon>
);
export const FolderIcon = ({ plus = false }: { plus?: boolean }) => (
  <Icon size={14}>
    <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
    {plus && <path d="M12 10v6M9 13h6" />}
  </Icon>
);
export const ArrowIcon = ({ open }: { open: boolean }) => (
  <Icon size={10}>
    <path d={open ? "M6 9l6 6 6-6" : "M9 6l6 6-6 6"} />
  </Icon>
);
export const CheckIcon = () => (
  <Icon size={12}>
    <path d="M5 12l5 5 9-10" />
  </Icon>
);
export const CollapseIcon = ({ collapse }: { collapse: boolean }) => (
  <Icon size={14}>
    <path d={collapse ? "M7 14l5-5 5 5" : "M7 10l5 5 5-5"} />
    <path d="M5 20h14M5 4h14" />
  </Icon>
);

/** The icon of a data asset's kind. */
export function AssetIcon({ assetType }: { assetType: string }) {
  switch (assetType) {
    case "DataTable":
      return (
        <Icon size={12}>
          <rect x="3" y="4" width="18" height="16" rx="1" />
          <path d="M3 10h18M3 15h18M9 4v16" />
        </Icon>
      );
    case "UserDefinedStruct":
      return (
        <Icon size={12}>
          <path d="M8 4H6a2 2 0 0 0-2 2v4l-2 2 2 2v4a2 2 0 0 0 2 2h2M16 4h2a2 2 0 0 1 2 2v4l2 2-2 2v4a2 2 0 0 1-2 2h-2" />
        </Icon>
      );
    case "UserDefinedEnum":
      return (
        <Icon size={12}>
          <path d="M9 6h11M9 12h11M9 18h11M4 6h1M4 12h1M4 18h1" />
        </Icon>
      );
    default:
      return (
        <Icon size={12}>
          <path d="M6 3h9l4 4v14H6zM15 3v4h4" />
        </Icon>
      );
  }
}

// The code glyph of the C++ section: two angle brackets with a slash between them.

export const CodeIcon = ({ size = 14 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M8 7l-5 5 5 5M16 7l5 5-5 5M14 4l-4 16" />
  </Icon>
);

// Line icons of the canvas toolbar.

export const ImportIcon = () => (
  <Icon>
    <path d="M12 3v12M7 10l5 5 5-5M4 19h16" />
  </Icon>
);
export const SearchIcon = () => (
  <Icon>
    <circle cx="11" cy="11" r="6" />
    <path d="M20 20l-4.5-4.5" />
  </Icon>
);
export const TooltipIcon = () => (
  <Icon size={16}>
    <path d="M4 5h16v10H9l-5 4z" />
  </Icon>
);
export const IdsIcon = () => (
  <Icon size={16}>
    <path d="M5 9h14M5 15h14M10 4L8 20M16 4l-2 16" />
  </Icon>
);
export const WireIcon = () => (
  <Icon size={16}>
    <path d="M4 6h7v12h9" />
  </Icon>
);
export const FocusIcon = () => (
  <Icon size={16}>
    <circle cx="12" cy="12" r="3" />
    <path d="M4 8V4h4M20 8V4h-4M4 16v4h4M20 16v4h-4" />
  </Icon>
);
export const ResetIcon = () => (
  <Icon size={16}>
    <path d="M4 12a8 8 0 1 0 2.3-5.6M4 4v4h4" />
  </Icon>
);
export const ClearWaypointsIcon = () => (
  <Icon size={16}>
    <path d="M4 18c4-10 12-2 16-12" />
    <path d="M5 5l14 14" />
  </Icon>
);
