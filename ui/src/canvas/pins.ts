// Pin rules of the canvas: which wires are allowed and how pins are labelled.
import { cutText, shownValue, usableFriendlyName } from "../bgl/text";

const REALS = new Set(["real", "float", "double"]);
const TEXTS = new Set(["string", "text"]);
const OBJECTS = new Set(["object", "class"]);

export function pinTypesCompatible(a: string, b: string): boolean {
  const x = a.toLowerCase();
  const y = b.toLowerCase();
  if (x === y) return true;
  return [REALS, TEXTS, OBJECTS].some((set) => set.has(x) && set.has(y));
}

const DEFAULT_SHOWN_CHARS = 28;

/**
 * A default as the pin shows it: long decimals of a pin holding numbers cut to two places, long
 * values to 28 characters and "…".
 */
export function formatPinDefault(value: string, type: string): string {
  return cutText(shownValue(value, type), DEFAULT_SHOWN_CHARS);
}

const NUMERIC = new Set(["int", "int64", "float", "double", "real", "byte"]);

/** What an unset, unwired input holds: "0", "false" or nothing. */
export function pinZeroValue(type: string): string {
  const t = type.toLowerCase();
  if (NUMERIC.has(t)) return "0";
  if (t === "bool") return "false";
  return "";
}

/** Execution pins with these labels show none. */
export function hidesExecLabel(label: string): boolean {
  const l = label.toLowerCase();
  return l === "" || l === "execute" || l === "then";
}

/** A clipboard pin's label on the canvas. */
export function canvasPinLabel(pin: {
  name: string;
  friendlyName: string;
}): string {
  if (usableFriendlyName(pin.friendlyName)) return pin.friendlyName;
  const words = pin.name
    .replaceAll("_", " ")
    .replace(/([a-z])([A-Z])/g, "$1 $2")
    .trim();
  return words || pin.name;
}
