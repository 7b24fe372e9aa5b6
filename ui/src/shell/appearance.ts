import { readStored, writeStored } from "../store";

export type Theme = "system" | "dark" | "light";
export type FontSize = "sm" | "md" | "lg";

const THEMES: Theme[] = ["system", "dark", "light"];
const FONT_SIZES: FontSize[] = ["sm", "md", "lg"];

export const storedTheme = (): Theme =>
  THEMES.find((t) => t === readStored("wv_theme")) ?? "system";
export const storedFontSize = (): FontSize =>
  FONT_SIZES.find((f) => f === readStored("wv_font_size")) ?? "md";

/** Stores the theme and applies it to the document root; "system" keeps the dark palette. */
export function applyTheme(theme: Theme): void {
  writeStored("wv_theme", theme);
  const root = document.documentElement;
  if (theme === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", theme);
}

/** Stores the font size and applies it; "md" is the root without the attribute. */
export function applyFontSize(size: FontSize): void {
  writeStored("wv_font_size", size);
  const root = document.documentElement;
  root.style.fontSize = "";
  if (size === "md") root.removeAttribute("data-font-size");
  else root.setAttribute("data-font-size", size);
}
