// The shapes of the open dialog's question and answer, shared by the window's dialog and the
// page's own path prompt.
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

export type DialogAnswer = string | string[] | null;
