// The framework's operations on the program's own window and its open dialog. In a browser
// the window operations answer null and do nothing.
import { invoke } from "./bridge";

export const minimizeWindow = () => invoke<null>("plugin:window|minimize");
export const toggleMaximizeWindow = () =>
  invoke<null>("plugin:window|toggle_maximize");
export const closeWindow = () => invoke<null>("plugin:window|close");
export const startDraggingWindow = () =>
  invoke<null>("plugin:window|start_dragging");

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}

/** The chosen path (a list with `multiple`), or null when the dialog was cancelled. */
export const openDialog = (options: OpenDialogOptions) =>
  invoke<string | string[] | null>("plugin:dialog|open", { options });
