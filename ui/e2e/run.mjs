// Runs every end-to-end file, as many at once as the first argument says, the largest first:
// node --test starts them in the order of their names, which leaves a long file that sorts late
// running alone in the last minutes.
import { readdirSync, statSync } from "node:fs";
import { run } from "node:test";
import { spec } from "node:test/reporters";

const dir = new URL(".", import.meta.url).pathname;
const files = readdirSync(dir)
  .filter((name) => name.endsWith(".test.mjs"))
  .map((name) => dir + name)
  .sort((a, b) => statSync(b).size - statSync(a).size);

const stream = run({ files, concurrency: Number(process.argv[2]) });
// A test to do reports its failure without failing the run.
stream.on("test:fail", ({ todo }) => {
  if (todo === undefined) process.exitCode = 1;
});
stream.compose(spec).pipe(process.stdout);
