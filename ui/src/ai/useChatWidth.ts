import { useState, type MouseEvent as ReactMouseEvent } from "react";

const START_WIDTH = 320;
const MIN_WIDTH = 220;
const MAX_WIDTH = 640;

export const clampChatWidth = (width: number) =>
  Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, width));

/** The chat's width, changed by dragging its left edge; not stored, so a reload gives 320. */
export function useChatWidth(): [number, (e: ReactMouseEvent) => void] {
  const [width, setWidth] = useState(START_WIDTH);
  const startResize = (e: ReactMouseEvent) => {
    e.preventDefault();
    const startX = e.clientX;
    const startWidth = width;
    const body = document.body.style;
    const saved = { cursor: body.cursor, userSelect: body.userSelect };
    body.cursor = "col-resize";
    body.userSelect = "none";
    const move = (ev: MouseEvent) =>
      setWidth(clampChatWidth(startWidth + startX - ev.clientX));
    const up = () => {
      body.cursor = saved.cursor;
      body.userSelect = saved.userSelect;
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };
  return [width, startResize];
}
