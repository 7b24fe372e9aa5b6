// What the sidebar's parts share: the tree state and the one open menu, dialog or palette.
import { createContext, useContext, useRef, useState } from "react";
import type { AskTarget } from "../ai/askAiPrompt";
import { failureText } from "../shared/failure";
import type { TreeState } from "./treeState";

export type RowKind = "project" | "group" | "blueprint" | "function";

export interface MenuTarget {
  x: number;
  y: number;
  kind: RowKind;
  id: string;
  name: string;
  /** A Blueprint's group. */
  groupId?: string | null;
  /** A function's Blueprint. */
  blueprintId?: string;
}

export interface NamedTarget {
  kind: RowKind;
  id: string;
  name: string;
}

export interface DeleteTarget extends NamedTarget {
  kind: Exclude<RowKind, "group">;
}

export type Overlay =
  | { kind: "menu"; target: MenuTarget }
  | { kind: "rename"; target: NamedTarget }
  | { kind: "delete"; target: DeleteTarget }
  | { kind: "move"; functionId: string; functionName: string }
  | { kind: "newFunction"; blueprintId: string }
  | { kind: "newGroup" }
  | { kind: "quickOpen"; opened: number }
  | { kind: "askAi"; target: AskTarget };

export interface SidebarUi {
  tree: TreeState;
  overlay: Overlay | null;
  setOverlay: (overlay: Overlay | null) => void;
  blueprintInputShown: boolean;
  setBlueprintInputShown: (shown: boolean) => void;
}

export const SidebarContext = createContext<SidebarUi | null>(null);

export function useSidebarUi(): SidebarUi {
  const ui = useContext(SidebarContext);
  if (!ui) throw new Error("useSidebarUi must be used inside Sidebar");
  return ui;
}

/** Logs a failure of work the user did not ask for (loads after events, background reloads). */
export const logFailure =
  (prefix?: string) =>
  (error: unknown): void => {
    if (prefix) console.error(prefix, error);
    else console.error(error);
  };

/**
 * Runs a user's action once at a time: on success `done` runs (unless the action answered
 * false, nothing sent); a failure is logged and kept as the error line to show.
 */
export function useActionError() {
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);
  const run = (
    action: () => Promise<boolean | void>,
    done: () => void,
    name?: string,
  ) => {
    if (busy.current) return;
    busy.current = true;
    setError(null);
    action()
      .then(
        (sent) => {
          if (sent !== false) done();
        },
        (e: unknown) => {
          console.error(e);
          setError(failureText(e, { name }));
        },
      )
      .finally(() => {
        busy.current = false;
      });
  };
  return { error, run, clearError: () => setError(null) };
}
