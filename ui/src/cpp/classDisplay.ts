// What the class viewer shows of a class and its methods: titles, the short path, the find
// filter and the method count.
import type { CppClass, CppMethod } from "../types/cpp";

const hasBody = (m: CppMethod) => !!m.body;

/** The last two segments of a path, with either kind of separator, joined by "/". */
export function shortPath(filePath: string): string {
  return filePath.replace(/\\/g, "/").split("/").slice(-2).join("/");
}

/** The title of the raw header panel. */
export function headerTitle(cls: CppClass): string {
  return cls.file_path || `${cls.name}.h`;
}

/** The title of the raw implementation panel: the header's path with ".cpp" for ".h". */
export function implTitle(cls: CppClass): string {
  return cls.file_path
    ? cls.file_path.replace(/\.h$/i, ".cpp")
    : `${cls.name}.cpp`;
}

/** The methods whose name or signature holds the query, in any letter case; all without one. */
export function matchingMethods(
  methods: CppMethod[],
  query: string | undefined,
): CppMethod[] {
  const q = (query ?? "").toLowerCase();
  if (!q) return methods;
  return methods.filter(
    (m) =>
      m.name.toLowerCase().includes(q) || m.signature.toLowerCase().includes(q),
  );
}

/** Methods with a body first, then declarations, each in stored order. */
export function cardOrder(methods: CppMethod[]): CppMethod[] {
  const byIndex = [...methods].sort((a, b) => a.order_index - b.order_index);
  return [...byIndex.filter(hasBody), ...byIndex.filter((m) => !hasBody(m))];
}

/** The legend's count, e.g. "3 / 12 methods — 2 with body" while a query is typed. */
export function methodCount(
  all: CppMethod[],
  matching: CppMethod[],
  query: string | undefined,
): string {
  const withBody = matching.filter(hasBody).length;
  const counted = query
    ? `${matching.length} / ${all.length}`
    : `${all.length}`;
  return `${counted} methods — ${withBody} with body`;
}
