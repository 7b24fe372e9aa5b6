// The context menus of project, group, Blueprint and function rows.
import { useLayoutEffect, useRef, useState, useEffect } from "react";
import { createPortal } from "react-dom";
import { useAppStore } from "../store";
import {
  assignToGroup,
  deleteGroupNow,
  toggleBlueprintCompleted,
  toggleFunctionCompleted,
} from "./catalogActions";
import { useFailureToast } from "../shared/failure";
import type { MenuTarget, Overlay } from "./sidebarUi";

export type MenuEntry =
  | {
      kind: "item";
      label: string;
      danger?: boolean;
      /** Resolves once done; the menu then closes. */
      run: () => Promise<void> | void;
      /** The menu closes only after `run` succeeded. */
      closeAfter?: boolean;
    }
  | { kind: "divider" }
  | { kind: "heading"; label: string };

const item = (
  label: string,
  run: () => Promise<void> | void,
  extra: { danger?: boolean; closeAfter?: boolean } = {},
): MenuEntry => ({ kind: "item", label, run, ...extra });
const divider: MenuEntry = { kind: "divider" };

const markLabel = (completed: boolean) =>
  completed ? "✓ Mark as active" : "✓ Mark as complete";

/** The entries of a row's menu; `open` replaces the menu by a dialog. */
export function menuEntries(
  target: MenuTarget,
  open: (overlay: Overlay) => void,
): MenuEntry[] {
  const s = useAppStore.getState();
  const named = { id: target.id, name: target.name };
  switch (target.kind) {
    case "project":
      return [
        item("Rename…", () =>
          open({ kind: "rename", target: { kind: "project", ...named } }),
        ),
        divider,
        item(
          "Delete…",
          () => open({ kind: "delete", target: { kind: "project", ...named } }),
          {
            danger: true,
          },
        ),
      ];
    case "group":
      return [
        item("Rename…", () =>
          open({ kind: "rename", target: { kind: "group", ...named } }),
        ),
        divider,
        item("Delete group…", () => deleteGroupNow(target.id), {
          danger: true,
        }),
      ];
    case "blueprint": {
      const bp = s.blueprints.find((b) => b.id === target.id);
      const entries: MenuEntry[] = [
        item("Rename…", () =>
          open({ kind: "rename", target: { kind: "blueprint", ...named } }),
        ),
        item("New function…", () =>
          open({ kind: "newFunction", blueprintId: target.id }),
        ),
        item("Add note…", () =>
          s.triggerNewCardWith({ blueprintId: target.id, functionId: null }),
        ),
        item(markLabel(bp?.completed ?? false), () =>
          toggleBlueprintCompleted(target.id),
        ),
      ];
      if (s.groups.length > 0) {
        entries.push({ kind: "heading", label: "Assign to group" });
        for (const g of s.groups)
          entries.push(
            item(g.id === target.groupId ? `✓ ${g.name}` : g.name, () =>
              assignToGroup(target.id, g.id),
            ),
          );
        if (target.groupId)
          entries.push(
            item("Remove from group", () => assignToGroup(target.id, null)),
          );
      }
      entries.push(
        item("Ask AI…", () =>
          open({
            kind: "askAi",
            target: { kind: "blueprint", ...named, blueprintName: target.name },
          }),
        ),
        divider,
        item(
          "Delete…",
          () =>
            open({ kind: "delete", target: { kind: "blueprint", ...named } }),
          {
            danger: true,
          },
        ),
      );
      return entries;
    }
    case "function": {
      const fn = s.functions.find((f) => f.id === target.id);
      return [
        item("Rename…", () =>
          open({ kind: "rename", target: { kind: "function", ...named } }),
        ),
        item(
          markLabel(fn?.completed ?? false),
          () => toggleFunctionCompleted(target.id),
          {
            closeAfter: true,
          },
        ),
        item("Add note…", () =>
          s.triggerNewCardWith({
            blueprintId: target.blueprintId ?? null,
            functionId: target.id,
          }),
        ),
        item("Move to →", () =>
          open({
            kind: "move",
            functionId: target.id,
            functionName: target.name,
          }),
        ),
        item("Ask AI…", () =>
          open({
            kind: "askAi",
            target: {
              kind: "function",
              ...named,
              blueprintId: target.blueprintId,
              blueprintName: s.blueprints.find(
                (b) => b.id === target.blueprintId,
              )?.name,
            },
          }),
        ),
        divider,
        item(
          "Delete…",
          () =>
            open({ kind: "delete", target: { kind: "function", ...named } }),
          {
            danger: true,
          },
        ),
      ];
    }
  }
}

const MIN_WIDTH = 160;
const MAX_WIDTH = 220;

export function RowMenu({
  target,
  setOverlay,
}: {
  target: MenuTarget;
  setOverlay: (overlay: Overlay | null) => void;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [top, setTop] = useState(target.y);
  const close = () => setOverlay(null);

  useLayoutEffect(() => {
    const height = box.current?.offsetHeight ?? 0;
    // Near the bottom edge the menu ends just above the pointer instead.
    setTop(
      target.y + height > window.innerHeight ? target.y - height - 4 : target.y,
    );
  }, [target]);

  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) setOverlay(null);
    };
    window.addEventListener("mousedown", onPress);
    return () => window.removeEventListener("mousedown", onPress);
  }, [setOverlay]);

  const failed = useFailureToast();
  const choose = (entry: Extract<MenuEntry, { kind: "item" }>) => {
    if (entry.closeAfter) {
      Promise.resolve(entry.run()).then(close, failed());
      return;
    }
    close();
    Promise.resolve(entry.run()).catch(failed());
  };

  return createPortal(
    <div
      ref={box}
      role="menu"
      data-context-menu="true"
      style={{ left: target.x, top, minWidth: MIN_WIDTH, maxWidth: MAX_WIDTH }}
      className="fixed z-50 rounded-md border border-border2 bg-bg2 py-1 shadow-xl"
    >
      {menuEntries(target, setOverlay).map((entry, i) => {
        if (entry.kind === "divider")
          return (
            <div
              key={i}
              role="separator"
              className="my-1 border-t border-border"
            />
          );
        if (entry.kind === "heading")
          return (
            <div
              key={i}
              className="px-3 pt-1.5 pb-0.5 tx-xs font-semibold text-fg3 uppercase"
            >
              {entry.label}
            </div>
          );
        return (
          <button
            key={i}
            type="button"
            role="menuitem"
            onClick={() => choose(entry)}
            className={`block w-full truncate px-3 py-1 text-left tx-base hover:bg-bg3 ${
              entry.danger ? "text-red" : "text-fg"
            }`}
          >
            {entry.label}
          </button>
        );
      })}
    </div>,
    document.body,
  );
}
