// The import dialog's work with the back end: parsing what the user gave, and the path stored.
import {
  openDialog,
  parseCppHeader,
  parseCppImpl,
  type DialogFilter,
} from "../api";
import type { ParsedCppFile } from "../types/cpp";

export const HEADER_FILTER: DialogFilter = {
  name: "C++ Header",
  extensions: ["h", "hpp"],
};
export const SOURCE_FILTER: DialogFilter = {
  name: "C++ Source",
  extensions: ["cpp", "cxx", "cc"],
};

/**
 * The class to preview: the header's parse, with the bodies found in the implementation text
 * when there is one. An empty path is not sent, so the parse names the class without it.
 */
export async function parseClass(
  headerText: string,
  headerPath: string,
  cppText: string,
): Promise<ParsedCppFile> {
  const header = await parseCppHeader(headerText, headerPath || null);
  if (!cppText.trim()) return header;
  const methods = await parseCppImpl(header.methods, cppText);
  return { ...header, methods, impl_content: cppText };
}

/** The file path stored with the class: the header path, or a name made from the class. */
export const importFilePath = (headerPath: string, parsed: ParsedCppFile) =>
  headerPath || `${parsed.class_name}.h`;

/** One file chosen with the host's open dialog, or null when the user cancelled. */
export async function pickFile(filter: DialogFilter): Promise<string | null> {
  const answer = await openDialog({ multiple: false, filters: [filter] });
  return typeof answer === "string" ? answer : null;
}
