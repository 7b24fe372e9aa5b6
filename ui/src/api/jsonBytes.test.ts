import { describe, expect, test } from "vitest";
import { jsonBytes, textUnits } from "./jsonBytes";

const stringified = (value: Record<string, unknown>) =>
  new TextEncoder().encode(JSON.stringify(value));

describe("jsonBytes", () => {
  test.each([
    ["escapes", { t: 'quote " back \\ \b\f\n\r\t \u0000 \u001f \u007f /' }],
    ["non-ASCII", { t: "é ✓ 😀 שלום ‏مرحبا‎ \u2028\u2029 \ufeff" }],
    [
      "lone surrogates",
      { a: "\ud800", b: "x\udc00y", c: "\udbff\ud800\udfff" },
    ],
    [
      "values JSON.stringify leaves out or turns to null",
      { u: undefined, f: () => 1, n: NaN, i: -Infinity, list: [undefined, 1] },
    ],
    [
      "nesting",
      { id: "c", input: { body: null, on: true, list: [{}, [], 2.5] } },
    ],
    ["keys", { 'ké"y': 1, "": "" }],
  ])("%s: the bytes of JSON.stringify", (_name, value) => {
    expect(jsonBytes(value)).toEqual(stringified(value));
  });

  // Pieces end at every unit of a pair and of an escape in turn.
  test("long texts across the pieces they are written in", () => {
    for (const unit of ["😀", "\n", "✓", "\ud800"])
      for (const lead of ["", "x", "xy"]) {
        const value = { body: lead + unit.repeat(66_000 / unit.length) };
        const same = Buffer.from(jsonBytes(value)).equals(stringified(value));
        expect(same, JSON.stringify([unit, lead])).toBe(true);
      }
  });

  test("textUnits counts texts and keys, not array places", () => {
    expect(textUnits({ ab: "cde", list: ["f", 1, null, { g: "hi" }] })).toBe(
      2 + 3 + 4 + 1 + 1 + 2,
    );
  });
});
