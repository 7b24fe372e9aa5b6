// Runs every end-to-end file, as many at once as the first argument says, the longest first:
// node --test starts them in the order of their names, which leaves a long file that sorts late
// running alone in the last minutes. The long-text files come first: the fuzz's replays, the
// slowest tests, are spread over small files. Then the others, largest first.
import { readdirSync, statSync } from "node:fs";
import { run } from "node:test";
import { spec } from "node:test/reporters";

const dir = new URL(".", import.meta.url).pathname;
const weight = (file) =>
  (file.startsWith(`${dir}longtext`) ? 1e9 : 0) + statSync(file).size;
const files = readdirSync(dir)
  .filter((name) => name.endsWith(".test.mjs"))
  .map((name) => dir + name)
  .sort((a, b) => weight(b) - weight(a));

const stream = run({ files, concurrency: Number(process.argv[2]) });
// A test to do reports its failure without failing the run.
stream.on("test:fail", ({ todo }) => {
  if (todo === undefined) process.exitCode = 1;
});
stream.compose(spec).pipe(process.stdout);
