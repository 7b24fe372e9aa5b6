// The actions of a class row's menu. Their failures are the caller's to drop: the C++ panel
// shows no message for them.
import {
  deleteCppClass,
  invoke,
  parseCppHeader,
  readTextFile,
  resyncCppClass,
} from "../api";
import type { CppClass } from "../types/cpp";

/** Parses the header file on disk again and replaces the class's methods with its own. */
export async function reparseFromDisk(cls: CppClass): Promise<void> {
  const text = await readTextFile(cls.file_path);
  const parsed = await parseCppHeader(text, cls.file_path);
  await resyncCppClass(cls.id, parsed);
}

/** Shows the header file in the file manager. */
export const revealClassFile = (cls: CppClass) =>
  invoke<null>("reveal_in_explorer", { path: cls.file_path });

export const removeClass = (cls: CppClass) => deleteCppClass(cls.id);
