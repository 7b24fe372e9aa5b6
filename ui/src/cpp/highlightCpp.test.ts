import { describe, expect, test } from "vitest";
import { spans, visibleText } from "../shared/htmlProbe";
import {
  cppChunkStarts,
  cppTokens,
  highlightCpp,
  type CppTokenKind,
} from "./highlightCpp";

const kinds = (text: string) =>
  cppTokens(text)
    .filter((t) => t.kind !== "plain" || t.text !== " ")
    .map((t) => [t.kind, t.text]);

describe("cppTokens", () => {
  test.each<[string, string, [CppTokenKind, string][]]>([
    [
      "keywords",
      "virtual void Tick() override final",
      [
        ["keyword", "virtual"],
        ["keyword", "void"],
        ["type", "Tick"],
        ["op", "("],
        ["op", ")"],
        ["keyword", "override"],
        ["keyword", "final"],
      ],
    ],
    [
      "engine types against own types and identifiers",
      "TArray<FVector> MyType myVar GENERATED_BODY",
      [
        ["ue-type", "TArray"],
        ["op", "<"],
        ["ue-type", "FVector"],
        ["op", ">"],
        ["type", "MyType"],
        ["ident", "myVar"],
        ["ue-type", "GENERATED_BODY"],
      ],
    ],
    [
      "a minus before a digit starts a number",
      "x-1",
      [
        ["ident", "x"],
        ["number", "-1"],
      ],
    ],
    [
      "a minus alone is an operator",
      "a - b",
      [
        ["ident", "a"],
        ["op", "-"],
        ["ident", "b"],
      ],
    ],
    [
      "no hexadecimal prefix",
      "0x1F",
      [
        ["number", "0"],
        ["ident", "x1F"],
      ],
    ],
    [
      "number suffixes and separators",
      "1.5f 10ULL 1_000 2e5",
      [
        ["number", "1.5f"],
        ["number", "10ULL"],
        ["number", "1_000"],
        ["number", "2"],
        ["ident", "e5"],
      ],
    ],
    [
      "a digit inside a word stays in the word",
      "Vec3 _x9",
      [
        ["type", "Vec3"],
        ["ident", "_x9"],
      ],
    ],
    [
      "a string holding an escaped quote is one token",
      'Log("say \\"hi\\"");',
      [
        ["type", "Log"],
        ["op", "("],
        ["string", '"say \\"hi\\""'],
        ["op", ")"],
        ["op", ";"],
      ],
    ],
    [
      "a string ending in two backslashes runs on past its quote",
      '"a\\\\" b',
      [["string", '"a\\\\" b']],
    ],
    ["an empty string", '""', [["string", '""']]],
    [
      "a line comment stops before the line feed",
      '// TArray<int> "x"\nint',
      [
        ["comment", '// TArray<int> "x"'],
        ["plain", "\n"],
        ["keyword", "int"],
      ],
    ],
    [
      "no block comments, character literals or preprocessor lines",
      "/* a */ 'c' #include",
      [
        ["plain", "/"],
        ["op", "*"],
        ["ident", "a"],
        ["op", "*"],
        ["plain", "/"],
        ["plain", "'"],
        ["ident", "c"],
        ["plain", "'"],
        ["plain", "#"],
        ["ident", "include"],
      ],
    ],
    [
      "operators, one character each",
      "a && b || !c",
      [
        ["ident", "a"],
        ["op", "&"],
        ["op", "&"],
        ["ident", "b"],
        ["op", "|"],
        ["op", "|"],
        ["op", "!"],
        ["ident", "c"],
      ],
    ],
    ["letters outside ASCII are plain", "é", [["plain", "é"]]],
    [
      "a character outside the basic plane stays whole",
      "😀",
      [["plain", "😀"]],
    ],
  ])("%s", (_, text, expected) => {
    expect(kinds(text)).toEqual(expected);
    expect(
      cppTokens(text)
        .map((t) => t.text)
        .join(""),
    ).toBe(text);
  });
});

const HOSTILE = [
  "TArray<FVector> Points;",
  "if (a && b) { return a < b; }",
  '<img src=x onerror="alert(1)">',
  "// </span><script>alert('x')</script>",
  '"</pre><b>bold</b>"',
  "a &amp; b &lt;c&gt; &#39;",
  "'\"<>&",
];

describe("highlightCpp", () => {
  test.each(HOSTILE)("shows %s literally", (text) => {
    expect(visibleText(highlightCpp(text))).toBe(text);
  });

  test("colours each kind, joining runs of one colour", () => {
    expect(spans(highlightCpp('UCLASS() "s" 42 // c'))).toEqual([
      ["cpp-ue-type", "UCLASS"],
      ["cpp-op", "()"],
      ["cpp-string", '"s"'],
      ["cpp-number", "42"],
      ["cpp-comment", "// c"],
    ]);
  });

  test("keeps plain text and identifiers in the text's own colour", () => {
    expect(highlightCpp("count total")).toBe("count total");
  });
});

describe("cppChunkStarts", () => {
  // A string that spans lines must not be cut, or the rest would read as code.
  const text = [
    "int a;",
    'FString S = "first',
    "second // not a comment",
    'third";',
    '// a comment with a " quote',
    "float b = -1.0f;",
    "x",
  ].join("\n");

  test.each([1, 2, 3, 10])(
    "chunks of %i lines highlight as the whole",
    (lines) => {
      const starts = cppChunkStarts(text, lines);
      expect(starts[0]).toBe(0);
      const chunks = starts.map((s, i) => text.slice(s, starts[i + 1]));
      expect(chunks.join("")).toBe(text);
      expect(chunks.flatMap(cppTokens)).toEqual(cppTokens(text));
    },
  );

  test("cuts at line starts outside strings", () => {
    const starts = cppChunkStarts(text, 1);
    expect(starts.map((s) => text.slice(s, s + 5))).toEqual([
      "int a",
      "FStri",
      "// a ",
      "float",
      "x",
    ]);
  });

  test("gives one chunk for a short text", () => {
    expect(cppChunkStarts("a\nb", 200)).toEqual([0]);
  });
});
