import { describe, expect, test } from "vitest";
import { highlightBgl, highlightPseudocode } from "./highlight";
import { spans, visibleText } from "../shared/htmlProbe";
import { unescapeHtml } from "../shared/html";

const HOSTILE = [
  "<img src=x onerror=alert(1)>",
  "Cast<BP_Enemy>",
  'say "hi" & <b>bye</b>',
  "it's <script>alert('x')</script>",
  "a &amp; b &lt;c&gt;",
];

// Each line and what the reader sees of it: the BGL tab draws connections with an arrow.
const bglLines = (name: string): [string, string][] => [
  [`[N_1] F "${name}" @ 0,0`, `[N_1] F "${name}" @ 0,0`],
  [`  in exec "${name}"`, `  in exec "${name}"`],
  [
    `  out exec "then" -> ${name}.${name}`,
    `  out exec "then" → ${name}.${name}`,
  ],
  [`  in exec "x" = ${name}`, `  in exec "x" = ${name.trim()}`],
  [`  in  S float "${name}" = ${name}`, `  in  S float "${name}" = ${name}`],
  [`# ${name}`, `# ${name}`],
  [name, name],
];

const pseudoLines = (name: string): [string, string][] =>
  [
    `fn ${name}(x)`,
    `let ${name} = ${name}`,
    `let x = ${name}`,
    `if ${name}:`,
    `return ${name}`,
    `${name} = ${name}`,
    `x = ${name}`,
    `${name}(a, b)`,
    `  # ${name}`,
    `  ${name}`,
  ].map((line) => [line, line]);

describe.each([
  ["highlightBgl", highlightBgl, bglLines],
  ["highlightPseudocode", highlightPseudocode, pseudoLines],
])("%s shows hostile names literally", (_, highlight, lines) => {
  test.each(HOSTILE)("%s", (name) => {
    const cases = lines(name);
    const html = highlight(cases.map(([line]) => line).join("\n"));
    expect(visibleText(html)).toBe(cases.map(([, seen]) => seen).join("\n"));
  });
});

describe("highlightBgl colours", () => {
  test.each([
    ["# BGL v2.0", [["text-fg3", "# BGL v2.0"]]],
    [
      '[Branch_1] Br "Branch" @ 10,20',
      [
        ["text-accent", "[Branch_1]"],
        ["text-blue", "Br"],
        ["text-fg", '"Branch"'],
      ],
    ],
    [
      '  out exec "then" -> Print_1.execute',
      [
        ["text-orange", "out"],
        ["text-purple", "exec"],
        ["text-fg2", '"then"'],
        ["text-accent", "Print_1"],
        ["text-fg2", "execute"],
      ],
    ],
    [
      '  in exec "execute" = 5 ',
      [
        ["text-accent", "in"],
        ["text-green", "5"],
      ],
    ],
    [
      '  in S float "Speed" = 1.5',
      [["text-fg2", '  in S float "Speed" = 1.5']],
    ],
    ["[bad line", [["text-fg2", "[bad line"]]],
  ])("%s", (line, expected) => {
    const found = spans(highlightBgl(line));
    for (const [cls, text] of expected)
      expect(
        found.some(([c, t]) => c.split(" ").includes(cls) && t === text),
        `${cls} ${text}`,
      ).toBe(true);
  });
});

describe("highlightPseudocode colours", () => {
  test.each([
    ["fn Move Actor(a, b)", [["font-bold", "Move Actor"]]],
    [
      "  let speed = 5",
      [
        ["text-purple", "let"],
        ["text-accent", "speed"],
      ],
    ],
    [
      "if Health > 0:",
      [
        ["text-blue", "if"],
        ["text-fg3", ":"],
      ],
    ],
    ["return Value", [["text-blue", "return"]]],
    ["Speed = 3", [["text-accent", "Speed"]]],
    [
      "Cast<BP_Enemy>(Other)",
      [
        ["text-fg2", "Cast<BP_Enemy>"],
        ["text-fg3", "(Other)"],
      ],
    ],
    ["ifX = 3", [["text-accent", "ifX"]]],
    ["} else {", [["text-fg2", "} else {"]]],
  ])("%s", (line, expected) => {
    const found = spans(highlightPseudocode(line));
    for (const [cls, text] of expected)
      expect(
        found.some(([c, t]) => c.split(" ").includes(cls) && t === text),
        `${cls} ${text}`,
      ).toBe(true);
  });
});

// Names from outside holding a right-to-left override, Arabic or Hebrew letters.
const BIDI_NAMES = ["Evil\u202Etxt.exe", "سرعة اللاعب", "מהירות"];

describe.each([
  ["highlightBgl", highlightBgl, bglLines],
  ["highlightPseudocode", highlightPseudocode, pseudoLines],
])("%s isolates names that carry a direction", (_, highlight, lines) => {
  test.each(BIDI_NAMES)("%s", (name) => {
    for (const [line, seen] of lines(name)) {
      const html = highlight(line);
      expect(visibleText(html)).toBe(seen);
      // Every right-to-left or override character sits in an isolate that holds no syntax.
      const isolates = [...html.matchAll(/<bdi>([^<]*)<\/bdi>/g)].map((m) =>
        unescapeHtml(m[1]),
      );
      expect(isolates.join(""), line).toMatch(/[\u202E\u0590-\u06FF]/);
      for (const piece of isolates) expect(piece).not.toMatch(/@|→|=|\(|#|"/);
      expect(html.replace(/<bdi>[^<]*<\/bdi>/g, "")).not.toMatch(
        /[\u202E\u0590-\u06FF]/,
      );
    }
  });
});

test("a line whose names read left to right gets no isolates", () => {
  expect(highlightBgl('[N_1] F "Print String" @ 1280,0')).not.toContain(
    "<bdi>",
  );
});
