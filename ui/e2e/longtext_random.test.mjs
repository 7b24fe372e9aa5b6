// Random sequences of keys, pastes, drags, scrolls and clicks in each long text end as in a plain
// text box in the same page.
//
// Random sequences come from seeds, printed with each run. LONGTEXT_SEQUENCES sets how many run
// for each text (2 by default); LONGTEXT_SEED the first seed (600 by default); LONGTEXT_SEEDS a
// list of seeds to run in their place ("2003,2046").
import { test } from "node:test";
import assert from "node:assert/strict";
import { differential, pageOf, sequenceFor, TEXTS } from "./longtextFuzz.mjs";

const SEQUENCES = Number(process.env.LONGTEXT_SEQUENCES ?? 2);
const FIRST_SEED = Number(process.env.LONGTEXT_SEED ?? 600);
const SEEDS = process.env.LONGTEXT_SEEDS
  ? process.env.LONGTEXT_SEEDS.split(",").map(Number)
  : Array.from({ length: SEQUENCES }, (_, i) => FIRST_SEED + i);

// Every sequence runs; the test fails at the end, naming each seed that failed.
for (const name of Object.keys(TEXTS))
  test(`random keys, pastes, drags, scrolls and clicks in ${name} end as in a plain box`, async () => {
    const context = await pageOf(name);
    const failures = [];
    for (const seed of SEEDS) {
      try {
        await differential(context, sequenceFor(seed, TEXTS[name]));
      } catch (error) {
        failures.push(`seed ${seed}: ${error.message}`);
      }
    }
    console.log(
      `${name}: ${SEEDS.length} sequences from seed ${SEEDS[0]}, ${failures.length} failed`,
    );
    assert.deepEqual(failures, []);
  });
