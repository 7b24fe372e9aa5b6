// Small text rules shared by the parsers and writers. Written as plain scans so that
// names and values of any length cost time in proportion to their length.

const isLower = (c: number) => c >= 97 && c <= 122;
const isUpper = (c: number) => c >= 65 && c <= 90;
const isDigit = (c: number) => c >= 48 && c <= 57;
export const isWordChar = (c: number) =>
  isLower(c) || isUpper(c) || isDigit(c) || c === 95;

/** Makes an identifier readable: "ReceiveBeginPlay" → "Receive Begin Play", "UIWidget" → "UI Widget". */
export function humanizeName(text: string): string {
  const s = text.replaceAll("_", " ");
  const parts: string[] = [];
  let from = 0;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (isLower(c)) {
      if (i + 1 < s.length && isUpper(s.charCodeAt(i + 1))) {
        parts.push(s.slice(from, i + 1), " ");
        from = i + 1;
      }
    } else if (isUpper(c)) {
      let end = i + 1;
      while (end < s.length && isUpper(s.charCodeAt(end))) end++;
      // The last capital of a run starts a word when a lower-case letter follows it.
      if (end - i >= 2 && end < s.length && isLower(s.charCodeAt(end))) {
        parts.push(s.slice(from, end - 1), " ");
        from = end - 1;
      }
      i = end - 1;
    }
  }
  parts.push(s.slice(from));
  return parts.join("").trim();
}

// Pins whose value is text: "123.456.0.0" or a version "1.2.345" is what was typed, not a number.
const TEXT_VALUES = new Set(["string", "name", "text"]);

/** A pin's value as a summary shows it: long decimals cut to two places, but never inside a text. */
export function shownValue(value: string, pinType: string): string {
  return TEXT_VALUES.has(pinType.toLowerCase())
    ? value
    : roundLongDecimals(value);
}

/** Rewrites every decimal number with three or more digits after the point with two: 1.23456 → 1.23. */
export function roundLongDecimals(text: string): string {
  let out = "";
  let copied = 0;
  let i = 0;
  while (i < text.length) {
    if (!isDigit(text.charCodeAt(i))) {
      i++;
      continue;
    }
    const start = i > 0 && text[i - 1] === "-" ? i - 1 : i;
    while (i < text.length && isDigit(text.charCodeAt(i))) i++;
    if (text[i] !== ".") continue;
    let end = i + 1;
    while (end < text.length && isDigit(text.charCodeAt(end))) end++;
    if (end - i - 1 < 3) {
      // The digits after a short fraction may still begin a number of their own.
      i++;
      continue;
    }
    out += text.slice(copied, start) + toTwoPlaces(text.slice(start, end));
    copied = end;
    i = end;
  }
  return copied === 0 ? text : out + text.slice(copied);
}

/**
 * Rounds a decimal text such as "-12.3456" to two places on its own digits, so a whole part
 * of any length keeps every digit; a half rounds away from zero (1.005 → 1.01).
 */
function toTwoPlaces(number: string): string {
  const sign = number.startsWith("-") ? "-" : "";
  const point = number.indexOf(".");
  let digits =
    number.slice(sign.length, point) + number.slice(point + 1, point + 3);
  if (number[point + 3] >= "5") digits = plusOne(digits);
  return `${sign}${digits.slice(0, -2)}.${digits.slice(-2)}`;
}

/** Adds one to a run of decimal digits, growing it by a digit when it carries out. */
function plusOne(digits: string): string {
  let i = digits.length - 1;
  while (i >= 0 && digits[i] === "9") i--;
  const head =
    i < 0
      ? "1"
      : digits.slice(0, i) + String.fromCharCode(digits.charCodeAt(i) + 1);
  return head + "0".repeat(digits.length - 1 - i);
}

/** Keeps at most `limit` characters (code points), marking a cut with "…". */
export function cutText(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const head = Array.from(text.slice(0, 2 * limit + 2));
  return head.length > limit ? head.slice(0, limit).join("") + "…" : text;
}

/** A friendly pin name is shown unless it is empty or an unresolved localisation form. */
export function usableFriendlyName(friendlyName: string): boolean {
  return (
    friendlyName !== "" &&
    !friendlyName.startsWith("LOCGEN") &&
    !friendlyName.startsWith("NSLOCTEXT")
  );
}

/** The label BGL gives a clipboard pin: its usable friendly name, else its name in words. */
export function bglPinLabel(pin: {
  name: string;
  friendlyName: string;
}): string {
  if (usableFriendlyName(pin.friendlyName)) return pin.friendlyName;
  return pin.name.replaceAll("_", " ").trim() || pin.name;
}
