// The C++ highlighter of the class viewer: a scan that cuts the text into coloured pieces, and
// the HTML of those pieces. Headers come from the user's disk and from the database, so every
// piece is escaped before it is wrapped.
import { escapeHtml } from "../shared/html";

export const CPP_KEYWORDS: ReadonlySet<string> = new Set([
  "void",
  "bool",
  "int",
  "float",
  "double",
  "char",
  "auto",
  "const",
  "static",
  "virtual",
  "override",
  "inline",
  "explicit",
  "mutable",
  "struct",
  "class",
  "return",
  "true",
  "false",
  "nullptr",
  "public",
  "protected",
  "private",
  "typename",
  "template",
  "operator",
  "noexcept",
  "final",
]);

export const UE_TYPE_NAMES: ReadonlySet<string> = new Set([
  "FString",
  "FName",
  "FText",
  "FVector",
  "FRotator",
  "FTransform",
  "FLinearColor",
  "FColor",
  "FGuid",
  "FDateTime",
  "FTimespan",
  "FHitResult",
  "FActorSpawnParameters",
  "TArray",
  "TMap",
  "TSet",
  "TSubclassOf",
  "TWeakObjectPtr",
  "TSharedPtr",
  "TSharedRef",
  "TOptional",
  "TEnumAsByte",
  "TSoftObjectPtr",
  "TSoftClassPtr",
  "UObject",
  "AActor",
  "UActorComponent",
  "USceneComponent",
  "UPrimitiveComponent",
  "ACharacter",
  "APawn",
  "AController",
  "APlayerController",
  "AGameMode",
  "AGameState",
  "APlayerState",
  "UWorld",
  "ULevel",
  "UGameInstance",
  "UFUNCTION",
  "UPROPERTY",
  "UCLASS",
  "USTRUCT",
  "UENUM",
  "GENERATED_BODY",
]);

export type CppTokenKind =
  | "keyword"
  | "ue-type"
  | "type"
  | "string"
  | "number"
  | "comment"
  | "op"
  | "ident"
  | "plain";

export interface CppToken {
  kind: CppTokenKind;
  text: string;
}

const OPS = new Set("<>(){}[]&*,;:=!~^|%+-");

const isDigit = (c: string) => c >= "0" && c <= "9";
const isWordStart = (c: string) =>
  (c >= "a" && c <= "z") || (c >= "A" && c <= "Z") || c === "_";
const isWord = (c: string) => isWordStart(c) || isDigit(c);
const isNumberTail = (c: string) => isDigit(c) || "._fFuUlL".includes(c);

function wordKind(word: string): CppTokenKind {
  if (CPP_KEYWORDS.has(word)) return "keyword";
  if (UE_TYPE_NAMES.has(word)) return "ue-type";
  return word[0] >= "A" && word[0] <= "Z" ? "type" : "ident";
}

/** The end of the token that starts at `i`, and its kind (words are classed by the caller). */
function tokenAt(
  text: string,
  i: number,
): { end: number; kind: CppTokenKind | "word" } {
  const c = text[i];
  if (c === "/" && text[i + 1] === "/") {
    const lf = text.indexOf("\n", i);
    return { end: lf < 0 ? text.length : lf, kind: "comment" };
  }
  if (c === '"') {
    let j = text.indexOf('"', i + 1);
    while (j > 0 && text[j - 1] === "\\") j = text.indexOf('"', j + 1);
    return { end: j < 0 ? text.length : j + 1, kind: "string" };
  }
  if (isDigit(c) || (c === "-" && isDigit(text[i + 1] ?? ""))) {
    let j = i + 1;
    while (j < text.length && isNumberTail(text[j])) j++;
    return { end: j, kind: "number" };
  }
  if (isWordStart(c)) {
    let j = i + 1;
    while (j < text.length && isWord(text[j])) j++;
    return { end: j, kind: "word" };
  }
  if (OPS.has(c)) return { end: i + 1, kind: "op" };
  // One character, kept whole when it lies outside the basic plane.
  const pair = c >= "\ud800" && c <= "\udbff" && i + 1 < text.length;
  return { end: i + (pair ? 2 : 1), kind: "plain" };
}

/** The pieces of the text in order; joined, they spell the text unchanged. */
export function cppTokens(text: string): CppToken[] {
  const tokens: CppToken[] = [];
  for (let i = 0; i < text.length;) {
    const { end, kind } = tokenAt(text, i);
    const piece = text.slice(i, end);
    tokens.push({
      kind: kind === "word" ? wordKind(piece) : kind,
      text: piece,
    });
    i = end;
  }
  return tokens;
}

/** The class that colours a kind; ident and plain keep the text's own colour. */
const KIND_CLASS: Record<CppTokenKind, string | null> = {
  keyword: "cpp-keyword",
  "ue-type": "cpp-ue-type",
  type: "cpp-type",
  string: "cpp-string",
  number: "cpp-number",
  comment: "cpp-comment",
  op: "cpp-op",
  ident: null,
  plain: null,
};

/** The text as HTML: each escaped piece in the span of its kind, runs of one colour joined. */
export function highlightCpp(text: string): string {
  let html = "";
  let runClass: string | null = null;
  let run = "";
  const flush = () => {
    if (!run) return;
    const escaped = escapeHtml(run);
    html += runClass ? `<span class="${runClass}">${escaped}</span>` : escaped;
    run = "";
  };
  for (const token of cppTokens(text)) {
    const cls = KIND_CLASS[token.kind];
    if (cls !== runClass) {
      flush();
      runClass = cls;
    }
    run += token.text;
  }
  flush();
  return html;
}

/**
 * Offsets where the text can be cut into pieces of about `lines` lines each, always between
 * two tokens, so that each piece highlights exactly as it does inside the whole text. The
 * first offset is 0; the last piece runs to the end of the text.
 */
export function cppChunkStarts(text: string, lines: number): number[] {
  const starts = [0];
  let seen = 0;
  for (let i = 0; i < text.length;) {
    const { end } = tokenAt(text, i);
    if (text[i] === "\n" && ++seen >= lines && end < text.length) {
      starts.push(end);
      seen = 0;
    }
    i = end;
  }
  return starts;
}
