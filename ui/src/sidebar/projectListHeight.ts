import { useEffect, useRef, useState, type MouseEvent } from "react";
import { readStored, writeStored } from "../store";

const HEIGHT_KEY = "wv_project_list_h";
const HEIGHT_DEFAULT = 128;
export const HEIGHT_MIN = 64;
export const HEIGHT_MAX = 400;

export const clampHeight = (h: number) =>
  Math.min(HEIGHT_MAX, Math.max(HEIGHT_MIN, h));

/** The stored height as a base-10 integer; absent or unreadable gives 128. */
export function parseProjectListHeight(stored: string | null): number {
  const height = stored === null ? NaN : parseInt(stored, 10);
  // A hand-edited value outside the handle's range would hide the list or the tree.
  return Number.isNaN(height) ? HEIGHT_DEFAULT : clampHeight(height);
}

/** The project list's height and the mouse-down handler of its resize handle. */
export function useProjectListHeight(): [number, (e: MouseEvent) => void] {
  const [height, setHeight] = useState(() =>
    parseProjectListHeight(readStored(HEIGHT_KEY)),
  );
  const drag = useRef<{ startY: number; startHeight: number; height: number }>(
    null,
  );

  useEffect(() => {
    const onMove = (e: globalThis.MouseEvent) => {
      const d = drag.current;
      if (!d) return;
      d.height = clampHeight(d.startHeight + e.clientY - d.startY);
      setHeight(d.height);
    };
    const onUp = () => {
      const d = drag.current;
      if (!d) return;
      drag.current = null;
      writeStored(HEIGHT_KEY, String(d.height));
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
  }, []);

  const startResize = (e: MouseEvent) => {
    e.preventDefault();
    drag.current = { startY: e.clientY, startHeight: height, height };
  };
  return [height, startResize];
}
