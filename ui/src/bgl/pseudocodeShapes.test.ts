import { expect, test } from "vitest";
import { clipboardPseudocode } from "./clipboardPseudocode";
import { graphPseudocode } from "./graphPseudocode";
import { clipboardShape, storedShape, type Shape } from "./testShapes";

const repeat = (times: number, lines: (k: number) => string[]) =>
  Array.from({ length: times }, (_, k) => lines(k)).flat();

const clipboardCall = "Print String(InString=Hello)";
const storedCall = "Print String(InString: Hello)";

// Long graphs read exactly as short ones do, repeated: nothing nests, is cut or goes missing.
const cases: [
  Shape,
  number,
  clipboardBody: (size: number) => string[],
  storedBody: (size: number) => string[],
][] = [
  [
    "chain",
    2_000,
    (n) => repeat(n, () => [`  ${clipboardCall}`]),
    (n) => repeat(n, () => [`  ${storedCall}`]),
  ],
  [
    "diamonds",
    2_500,
    (n) =>
      repeat(n, () => [
        "  if false:",
        `    ${clipboardCall}`,
        "  else:",
        `    ${clipboardCall}`,
        `  ${clipboardCall}`,
      ]),
    (n) =>
      repeat(n, () => [
        "  if (Condition) {",
        `    ${storedCall}`,
        "  } else {",
        `    ${storedCall}`,
        "  }",
        `  ${storedCall}`,
      ]),
  ],
  [
    "sequence",
    2_000,
    (n) => [
      ...repeat(n, () => [`  ${clipboardCall}`]),
      "  Sequence:",
      ...repeat(n, (k) => [`    [${k}]:`, `      ${clipboardCall}`]),
    ],
    (n) => [...repeat(n, () => [`  ${storedCall}`]), "  Sequence()"],
  ],
];

test.each(cases)(
  "%s of %i: both generators write every statement once, at the top level",
  (shape, size, clipboardBody, storedBody) => {
    const clipboard = clipboardShape(shape, size);
    expect(clipboardPseudocode(clipboard.nodes, clipboard.edges)).toBe(
      ["fn Receive Begin Play()", ...clipboardBody(size)].join("\n"),
    );
    expect(graphPseudocode(storedShape(shape, size), "Generated")).toBe(
      ["fn Generated() {", ...storedBody(size), "}"].join("\n"),
    );
  },
);
