import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
} from "react";

/**
 * A menu at the pointer, above the page. A press outside closes it; one that would reach below
 * the window is moved up so that its bottom lies 4 px above the pointer.
 */
export function PopupMenu({
  x,
  y,
  label,
  minWidth,
  maxWidth,
  onClose,
  children,
}: {
  x: number;
  y: number;
  label: string;
  minWidth?: number;
  maxWidth?: number;
  onClose: () => void;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [top, setTop] = useState(y);

  useLayoutEffect(() => {
    const height = ref.current?.offsetHeight ?? 0;
    setTop(y + height > window.innerHeight ? y - height - 4 : y);
  }, [y]);

  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    document.addEventListener("mousedown", onPress, true);
    return () => document.removeEventListener("mousedown", onPress, true);
  }, [onClose]);

  return (
    <div
      ref={ref}
      role="menu"
      aria-label={label}
      data-context-menu=""
      style={{ left: x, top, minWidth, maxWidth }}
      className="fixed z-[1100] overflow-hidden rounded-md border border-border2 bg-bg2 py-1 shadow-[0_4px_16px_rgba(0,0,0,0.45)]"
    >
      {children}
    </div>
  );
}

export function MenuItem({
  onChoose,
  color,
  children,
}: {
  onChoose: () => void;
  color?: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onChoose}
      style={{ color }}
      className="block w-full truncate px-3 py-1.5 text-left tx-base text-fg hover:bg-bg3"
    >
      {children}
    </button>
  );
}

export const MenuSeparator = () => (
  <div role="separator" className="my-1 border-t border-border" />
);

export const MenuHeading = ({ children }: { children: ReactNode }) => (
  <div className="px-3 pt-1 pb-0.5 tx-xs font-semibold tracking-wider text-fg3 uppercase">
    {children}
  </div>
);
