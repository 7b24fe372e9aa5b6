import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type MouseEvent,
} from "react";
import { readStored, writeStored } from "../store";

export const SIDEBAR_MIN = 180;
export const SIDEBAR_MAX = 480;
const SIDEBAR_DEFAULT = 240;
const WIDTH_KEY = "wv_sidebar_width";

const clamp = (w: number) => Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, w));

/** The stored width when it is a whole number within range, else the default. */
export function parseSidebarWidth(stored: string | null): number {
  if (stored === null || !/^\s*[+-]?\d+\s*$/.test(stored))
    return SIDEBAR_DEFAULT;
  const width = Number(stored);
  return width >= SIDEBAR_MIN && width <= SIDEBAR_MAX ? width : SIDEBAR_DEFAULT;
}

/** The sidebar's width and the mouse-down handler of its resize handle. */
export function useSidebarWidth(): [number, (e: MouseEvent) => void] {
  const [width, setWidth] = useState(() =>
    parseSidebarWidth(readStored(WIDTH_KEY)),
  );
  const drag = useRef<{
    startX: number;
    startWidth: number;
    width: number;
  } | null>(null);

  useEffect(() => {
    const onMove = (e: globalThis.MouseEvent) => {
      const d = drag.current;
      if (!d) return;
      d.width = clamp(d.startWidth + e.clientX - d.startX);
      setWidth(d.width);
    };
    const onUp = () => {
      const d = drag.current;
      if (!d) return;
      drag.current = null;
      document.body.style.cursor = "";
      document.body.style.userSelect = "";
      writeStored(WIDTH_KEY, String(d.width));
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
  }, []);

  const startResize = useCallback(
    (e: MouseEvent) => {
      e.preventDefault();
      drag.current = { startX: e.clientX, startWidth: width, width };
      document.body.style.cursor = "col-resize";
      document.body.style.userSelect = "none";
    },
    [width],
  );

  return [width, startResize];
}
