import { describe, expect, it } from "vitest";
import { cardChanges, withStoredCard } from "./cardChanges";
import { EMPTY_CARD_FORM, type CardForm } from "./cardStyles";

const base: CardForm = {
  ...EMPTY_CARD_FORM,
  title: "Alpha",
  body: "old body",
  blueprint_id: "bp1",
  function_id: "fn1",
};

describe("cardChanges", () => {
  const cases: [string, Partial<CardForm>, object][] = [
    ["nothing changed", {}, {}],
    ["only the body", { body: "body-B" }, { body: "body-B" }],
    ["a cleared body is null", { body: "" }, { body: null }],
    ["a title is trimmed", { title: "  Beta " }, { title: "Beta" }],
    ["blanks around the same title", { title: " Alpha  " }, {}],
    ["the kind", { kind: "bug" }, { kind: "bug" }],
    ["only the function", { function_id: "fn2" }, { function_id: "fn2" }],
    [
      "no blueprint clears both links",
      { blueprint_id: "", function_id: "" },
      { blueprint_id: null, function_id: null },
    ],
    [
      "another blueprint sends its function too",
      { blueprint_id: "bp2", function_id: "" },
      { blueprint_id: "bp2", function_id: null },
    ],
  ];
  it.each(cases)("%s", (_, change, expected) => {
    expect(cardChanges(base, { ...base, ...change })).toEqual(expected);
  });
});

describe("withStoredCard", () => {
  const stored: CardForm = { ...base, title: "Alpha 2", body: "new body" };
  it("shows a newer stored text in the fields the user left alone", () => {
    const state = { base, form: { ...base, kind: "bug" as const } };
    expect(withStoredCard(state, stored)).toEqual({
      base: stored,
      form: { ...stored, kind: "bug" },
    });
  });
  it("keeps the user's text and its base where the user typed", () => {
    const state = { base, form: { ...base, body: "mine" } };
    const next = withStoredCard(state, stored);
    expect(next.form.body).toBe("mine");
    expect(next.base.body).toBe("old body");
    expect(next.form.title).toBe("Alpha 2");
  });
  it("changes nothing when the stored card is the one loaded", () => {
    const state = { base, form: { ...base, body: "mine" } };
    expect(withStoredCard(state, { ...base })).toBe(state);
  });
});
