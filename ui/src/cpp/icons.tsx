// The code glyph of the C++ section: two angle brackets with a slash between them.
import { Icon } from "../shell/icons";

export const CodeIcon = ({ size = 14 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M8 7l-5 5 5 5M16 7l5 5-5 5M14 4l-4 16" />
  </Icon>
);
