// How the import tool's reading of a pasted text scales with hostile pastes: each shape at 1 MB
// and at 10 MB; the goal is at most 15 times the time (linear, with the collector's slack).
// It measures what a press of "Import as Function" and each keystroke in the text field run:
// the format, the name suggestion and the parse.
//
// Run from the page folder (Vitest only compiles and runs it; the timing is its own):
//   cd ui && npx vitest run --config ../bench/vitest.config.mjs import_paste
// Nothing here asserts a time.

import { test } from "vitest";
import {
  detectImportFormat,
  planImport,
  suggestFunctionName,
} from "../ui/src/import/importText";

const MB = 1024 * 1024;
const SCALING_LIMIT = 15;
const ROUNDS = 3;

const clipboardStart =
  'Begin Object Class=/Script/BlueprintGraph.K2Node_CallFunction Name="A"\n   CustomProperties Pin (PinId=1,';
const clipboardEnd = "\nEnd Object\n";
const repeatTo = (unit: string, bytes: number) =>
  unit.repeat(Math.ceil(bytes / unit.length));

// Texts built to make a backtracking reader go quadratic, and ordinary graphs of many lines.
const shapes: [string, (bytes: number) => string][] = [
  ["bgl: blank pin line", (n) => '# BGL v2.0\n[a] F "A"\nin ' + " ".repeat(n)],
  ["bgl: pin words", (n) => '# BGL v2.0\n[a] F "A"\nin ' + repeatTo("a ", n)],
  ["bgl: open brackets", (n) => "# BGL v2.0\n[" + "[".repeat(n)],
  [
    "bgl: escaped quotes",
    (n) => '# BGL v2.0\n[a] F "A"\nin S int "' + repeatTo('\\"', n),
  ],
  [
    "bgl: quoted targets",
    (n) => '# BGL v2.0\n[a] F "A"\nout exec "x" ' + repeatTo('-> a." ", ', n),
  ],
  [
    "bgl: link dots",
    (n) => '# BGL v2.0\n[a] F "A"\nin exec "x" -> ' + repeatTo("a.", n),
  ],
  [
    "bgl: wired nodes",
    (n) =>
      "# BGL v2.0\n" +
      repeatTo(
        '[a] F "A"\n  in exec "execute"\n  out exec "then" -> a.execute\n',
        n,
      ),
  ],
  [
    "clipboard: quotes",
    (n) => clipboardStart + 'PinName="' + repeatTo('\\"', n) + clipboardEnd,
  ],
  [
    "clipboard: parentheses",
    (n) => clipboardStart + "(".repeat(n) + clipboardEnd,
  ],
  [
    "clipboard: link list",
    (n) => clipboardStart + "LinkedTo=(" + repeatTo("A 1,", n) + clipboardEnd,
  ],
  [
    "clipboard: reroute blocks",
    (n) =>
      repeatTo(
        'Begin Object Class=/Script/BlueprintGraph.K2Node_Knot Name="K"\n   CustomProperties Pin (PinId=1,PinName="x",LinkedTo=(K 1,),)\nEnd Object\n',
        n,
      ),
  ],
];

function seconds(text: string): number {
  const start = performance.now();
  detectImportFormat(text);
  suggestFunctionName(text);
  planImport(text);
  return (performance.now() - start) / 1000;
}

test("pasted text scaling", () => {
  console.log(
    `import paste: time at 10 MB / time at 1 MB, limit ${SCALING_LIMIT}x; ` +
      `figure = limit / measured, 1 or more meets it (best of ${ROUNDS} interleaved rounds)`,
  );
  for (const [name, make] of shapes) {
    const small = make(MB);
    const large = make(10 * MB);
    let smallSeconds = Number.POSITIVE_INFINITY;
    let largeSeconds = Number.POSITIVE_INFINITY;
    for (let round = 0; round < ROUNDS; round++) {
      smallSeconds = Math.min(smallSeconds, seconds(small));
      largeSeconds = Math.min(largeSeconds, seconds(large));
    }
    const ratio = largeSeconds / smallSeconds;
    console.log(
      `${name.padEnd(26)} ${(smallSeconds * 1000).toFixed(1).padStart(8)} ms -> ` +
        `${(largeSeconds * 1000).toFixed(1).padStart(9)} ms  x${ratio.toFixed(1).padStart(5)} ` +
        `(limit x${SCALING_LIMIT})  figure ${(SCALING_LIMIT / ratio).toFixed(2)}`,
    );
  }
});
