import { useEffect, useRef, useState, type MouseEvent } from "react";
import { reorderBlueprints, reorderGroups } from "../api";
import { useAppStore } from "../store";
import { putBlueprints, putGroups } from "./catalogLoads";
import { dropPosition, reorderList, type DropPosition } from "./reorder";
import { logFailure } from "./sidebarUi";

export type ReorderKind = "group" | "blueprint";

interface Drag {
  kind: ReorderKind;
  id: string;
  started: boolean;
  target: { id: string; position: DropPosition } | null;
}

function applyReorder(drag: Drag): void {
  const { target } = drag;
  if (!drag.started || !target) return;
  const s = useAppStore.getState();
  if (drag.kind === "group") {
    const next = reorderList(s.groups, drag.id, target.id, target.position);
    if (!next) return;
    putGroups(next);
    reorderGroups(next.map((g) => g.id)).catch(logFailure());
  } else {
    const next = reorderList(s.blueprints, drag.id, target.id, target.position);
    if (!next) return;
    putBlueprints(next);
    reorderBlueprints(next.map((b) => b.id)).catch(logFailure());
  }
}

/** Reordering groups among groups and Blueprints among Blueprints with the mouse. */
export function useReorderDrag() {
  const [drag, setDrag] = useState<Drag | null>(null);
  const current = useRef<Drag | null>(null);
  const update = (next: Drag | null) => {
    current.current = next;
    setDrag(next);
  };

  useEffect(() => {
    const onMove = () => {
      const d = current.current;
      if (d && !d.started) update({ ...d, started: true });
    };
    const onUp = () => {
      const d = current.current;
      if (!d) return;
      update(null);
      applyReorder(d);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
  }, []);

  const onRowMouseDown = (kind: ReorderKind, id: string, e: MouseEvent) => {
    if (e.button !== 0) return;
    // No text selection while dragging.
    e.preventDefault();
    update({ kind, id, started: false, target: null });
  };

  const onRowMouseMove = (kind: ReorderKind, id: string, e: MouseEvent) => {
    const d = current.current;
    if (!d?.started || d.kind !== kind || d.id === id) return;
    const rect = e.currentTarget.getBoundingClientRect();
    const position = dropPosition(e.clientY, rect.top, rect.height);
    if (d.target?.id === id && d.target.position === position) return;
    update({ ...d, target: { id, position } });
  };

  /** The accent line of a row: above, below or none. */
  const lineOf = (kind: ReorderKind, id: string): DropPosition | null =>
    drag?.started && drag.kind === kind && drag.target?.id === id
      ? drag.target.position
      : null;

  return { onRowMouseDown, onRowMouseMove, lineOf };
}
