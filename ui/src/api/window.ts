// The framework's operations on the program's own window and its open dialog. In a browser
// the window operations answer null and do nothing, and the dialog is a prompt in the page.
import { insideProgramWindow, invoke } from "./bridge";
import type { DialogAnswer, OpenDialogOptions } from "./dialogTypes";
import { promptForPath } from "./pathPrompt";

export const minimizeWindow = () => invoke<null>("plugin:window|minimize");
export const toggleMaximizeWindow = () =>
  invoke<null>("plugin:window|toggle_maximize");
export const closeWindow = () => invoke<null>("plugin:window|close");
export const startDraggingWindow = () =>
  invoke<null>("plugin:window|start_dragging");

/**
 * The whole text the page's selection stands for, which the display's primary selection is to
 * hold; null once it stands for none. Only the program's window has a primary selection.
 */
export const setPrimarySelection = (text: string | null) =>
  insideProgramWindow()
    ? invoke<null>("plugin:clipboard|set_primary", { text })
    : Promise.resolve(null);

export type { DialogFilter, OpenDialogOptions } from "./dialogTypes";

/** The chosen path (a list with `multiple`), or null when the dialog was cancelled. */
export const openDialog = (options: OpenDialogOptions) =>
  insideProgramWindow()
    ? invoke<DialogAnswer>("plugin:dialog|open", { options })
    : promptForPath(options);
