// Line icons of the canvas toolbar.
import { Icon } from "../shell/icons";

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
