import { describe, expect, it } from "vitest";
import { loadedText, withLoad, type LoadedText } from "./useLoadedText";

describe("withLoad", () => {
  const cases: [string, LoadedText, string, LoadedText][] = [
    [
      "the same load changes nothing",
      { loaded: "a", base: "a", text: "typed" },
      "a",
      { loaded: "a", base: "a", text: "typed" },
    ],
    [
      "a newer load fills an untouched box",
      loadedText("old"),
      "new",
      loadedText("new"),
    ],
    [
      "a newer load keeps what the user typed, and a save is still due",
      { loaded: "old", base: "old", text: "typed" },
      "new",
      { loaded: "new", base: "new", text: "typed" },
    ],
    [
      "a box saved since its load takes the next load",
      { loaded: "old", base: "saved", text: "saved" },
      "saved",
      loadedText("saved"),
    ],
  ];
  it.each(cases)("%s", (_, state, loaded, expected) => {
    expect(withLoad(state, loaded)).toEqual(expected);
  });
});
