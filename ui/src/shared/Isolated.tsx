import type { ReactNode } from "react";

/**
 * Untrusted text (a name from the plug-in, a pasted text, an AI answer) shown as written and
 * isolated from what surrounds it: a direction mark inside cannot reorder the text that follows,
 * so a name cannot pose as another. `cut` ends a long text with "…" and shows it whole on hover.
 * `children` draw the same text another way (with find marks, say).
 */
export function Isolated({
  text,
  cut = false,
  className = "",
  children,
}: {
  text: string;
  cut?: boolean;
  className?: string;
  children?: ReactNode;
}) {
  return (
    <bdi
      dir="auto"
      title={cut ? text : undefined}
      className={`${cut ? "min-w-0 truncate " : ""}${className}`}
    >
      {children ?? text}
    </bdi>
  );
}
