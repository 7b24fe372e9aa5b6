// Small line icons of the sidebar rows and buttons, drawn in the current text colour.
import { Icon } from "../shell/icons";

export const PlusIcon = () => (
  <Icon size={14}>
    <path d="M12 5v14M5 12h14" />
  </Icon>
);
export const RefreshIcon = () => (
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
