// The node properties read from one object block of the editor's clipboard text.

import {
  Occurrences,
  firstQuoted,
  kindName,
  objectName,
  objectPathAt,
  quotedAt,
  readLocText,
  startsWord,
} from "./scan";
import type { ClipboardExtra } from "./types";

/** Reads every known property found anywhere in the block, sub-objects and pins included. */
export function readExtra(block: string): ClipboardExtra {
  const extra: ClipboardExtra = {};
  const found: [keyof ClipboardExtra, string | undefined][] = [
    [
      "FunctionReference.MemberName",
      memberInParens(block, "FunctionReference", "MemberName"),
    ],
    [
      "EventReference.MemberName",
      memberInParens(block, "EventReference", "MemberName"),
    ],
    [
      "VariableReference.MemberName",
      memberInParens(block, "VariableReference", "MemberName"),
    ],
    ["MacroGraphReference.MacroGraph", macroGraph(block)],
    ["CustomFunctionName", firstQuoted(block, "CustomFunctionName")],
    ["SelectedFunctionName", firstQuoted(block, "SelectedFunctionName")],
    ["TargetType", targetType(block)],
    [
      "StructType",
      referencedName(block, "StructType=", (kind) => kind.endsWith("Struct")),
    ],
    ["InputActionName", firstQuoted(block, "InputActionName")],
    ["InputAxisName", firstQuoted(block, "InputAxisName")],
    ["InputAction", inputAction(block)],
    ["bCanHaveOutputs", canHaveOutputs(block)],
    ["CachedNodeTitle", cachedNodeTitle(block)],
    [
      "DelegateReference.MemberName",
      memberInParens(block, "DelegateReference", "MemberName"),
    ],
    ["NodeClass", nodeClass(block)],
  ];
  for (const [key, value] of found) if (value !== undefined) extra[key] = value;
  return extra;
}

/**
 * Finds `key=(` and, before the first ")" after it, `member=`; answers what `valueAt` reads
 * there. Later occurrences of the key are tried when one does not hold the member.
 */
function inParens(
  text: string,
  key: string,
  member: string,
  valueAt: (start: number) => string | undefined,
): string | undefined {
  const open = `${key}=(`;
  const keys = new Occurrences(text, open);
  const closes = new Occurrences(text, ")");
  const members = new Occurrences(text, `${member}=`);
  for (let from = 0; ;) {
    const at = keys.from(from);
    if (at < 0) return undefined;
    const inside = at + open.length;
    const close = closes.from(inside);
    const m = members.from(inside);
    if (m < 0) return undefined;
    if (close < 0 || m < close) {
      const value = valueAt(m + member.length + 1);
      if (value !== undefined) return value;
    }
    from = at + 1;
  }
}

function memberInParens(
  text: string,
  key: string,
  member: string,
): string | undefined {
  return inParens(text, key, member, (start) => quotedAt(text, start));
}

/**
 * The MacroGraph value: a whole object reference in the editor's forms (graph names may hold
 * blanks), else the text up to white space, a comma or a closing parenthesis.
 */
function macroGraph(text: string): string | undefined {
  return inParens(text, "MacroGraphReference", "MacroGraph", (start) => {
    const reference = objectPathAt(
      text,
      start,
      new Occurrences(text, "'"),
      new Occurrences(text, '"'),
    );
    if (reference) return text.slice(start, reference.end);
    let end = start;
    while (end < text.length && !/[\s,)]/.test(text[end])) end++;
    return text.slice(start, end);
  });
}

/**
 * The name the editor shows for the first `<prefix><kind>'…'` reference whose kind is accepted
 * (`StructType=/Script/CoreUObject.ScriptStruct'"/Script/Engine.HitResult"'` gives HitResult).
 */
function referencedName(
  text: string,
  prefix: string,
  acceptKind: (kind: string) => boolean,
  accept: (name: string, at: number) => boolean = () => true,
): string | undefined {
  const prefixes = new Occurrences(text, prefix);
  const apostrophes = new Occurrences(text, "'");
  const quotes = new Occurrences(text, '"');
  for (let from = 0; ;) {
    const at = prefixes.from(from);
    if (at < 0) return undefined;
    const start = at + prefix.length;
    const reference = objectPathAt(text, start, apostrophes, quotes);
    from = reference ? reference.end : start;
    if (!reference || !acceptKind(kindName(reference.kind))) continue;
    const name = objectName(reference.path);
    if (name !== "" && accept(name, at)) return name;
  }
}

/** A cast names a Blueprint class by its Blueprint, without the generated class's "_C". */
function targetType(text: string): string | undefined {
  const name = referencedName(
    text,
    "TargetType=",
    (kind) => kind === "Blueprint" || kind.endsWith("Class"),
  );
  return name !== undefined && name.length > 2 && name.endsWith("_C")
    ? name.slice(0, -2)
    : name;
}

/** `InputAction=` as a whole word: the rest of its line. */
function inputAction(text: string): string | undefined {
  const key = "InputAction=";
  const keys = new Occurrences(text, key);
  for (let from = 0; ;) {
    const at = keys.from(from);
    if (at < 0) return undefined;
    if (startsWord(text, at)) {
      const start = at + key.length;
      const end = text.indexOf("\n", start);
      return text.slice(start, end < 0 ? text.length : end);
    }
    from = at + 1;
  }
}

function canHaveOutputs(text: string): string | undefined {
  const key = "bCanHaveOutputs=";
  const keys = new Occurrences(text, key);
  for (let from = 0; ;) {
    const at = keys.from(from);
    if (at < 0) return undefined;
    const start = at + key.length;
    for (const value of ["True", "False"])
      if (text.startsWith(value, start)) return value;
    from = at + 1;
  }
}

/** The last argument of an NSLOCTEXT form, or a plain quoted value. */
function cachedNodeTitle(text: string): string | undefined {
  const key = "CachedNodeTitle=";
  const keys = new Occurrences(text, key);
  for (let from = 0; ;) {
    const at = keys.from(from);
    if (at < 0) return undefined;
    const start = at + key.length;
    if (text[start] === '"') return quotedAt(text, start);
    const { form, stop } = readLocText(text, start);
    if (form) return form.args[form.args.length - 1];
    from = Math.max(at + 1, stop);
  }
}

/**
 * The class a node makes, from `Class=BlueprintGeneratedClass'"/Game/X.X_C"'`-like text without
 * its "_C"; else from a line ending in `Class="<path>"`, the path's last "/" segment.
 */
function nodeClass(text: string): string | undefined {
  const generated = referencedName(
    text,
    "Class=",
    (kind) => kind === "BlueprintGeneratedClass" || kind === "Class",
    (name, at) =>
      startsWord(text, at) && name.length > 2 && name.endsWith("_C"),
  );
  if (generated !== undefined) return generated.slice(0, -2);
  for (let start = 0; start < text.length;) {
    const newline = text.indexOf("\n", start);
    const end = newline < 0 ? text.length : newline;
    const path = lineEndingClassPath(text.slice(start, end));
    if (path !== undefined) return path.slice(path.lastIndexOf("/") + 1);
    start = end + 1;
  }
  return undefined;
}

function lineEndingClassPath(line: string): string | undefined {
  if (line.length < 3 || !line.endsWith('"')) return undefined;
  const open = line.lastIndexOf('"', line.length - 2);
  if (
    open < 6 ||
    open === line.length - 2 ||
    !line.startsWith("Class=", open - 6)
  )
    return undefined;
  const path = line.slice(open + 1, -1);
  // An object reference in the quoted form is read above, as in its older forms.
  return path.includes("'") ? undefined : path;
}
