import { describe, expect, test } from "vitest";
import {
  homeCounts,
  promptText,
  tileSubtitles,
  PROMPT_GROUPS,
} from "./homeContent";
import type { Card } from "../types/planning";

const card = (kind: Card["kind"], status: Card["status"]) => ({ kind, status });

describe("tiles", () => {
  test.each([
    {
      counts: homeCounts(
        1,
        3,
        [card("bug", "open"), card("feature", "done"), card("feature", "done")],
        0,
        0,
      ),
      subtitles: [
        "1 blueprint",
        "across 1 blueprint",
        "1 bug · 0 features",
        "of 3 total",
        "no classes imported",
        "no designs yet",
      ],
    },
    {
      counts: homeCounts(
        2,
        0,
        [card("feature", "in_progress"), card("note", "open")],
        1,
        1,
      ),
      subtitles: [
        "2 blueprints",
        "across 2 blueprints",
        "0 bugs · 1 feature",
        "of 2 total",
        "1 class imported",
        "1 design",
      ],
    },
    {
      counts: homeCounts(0, 0, [], 3, 2),
      subtitles: [
        "0 blueprints",
        "across 0 blueprints",
        "0 bugs · 0 features",
        "of 0 total",
        "3 classes imported",
        "2 designs",
      ],
    },
  ])("$subtitles.0, $subtitles.2", ({ counts, subtitles }) => {
    expect(tileSubtitles(counts)).toEqual(subtitles);
  });

  test("open and done cards", () => {
    const counts = homeCounts(
      0,
      0,
      [card("bug", "open"), card("bug", "done"), card("design", "in_progress")],
      0,
      0,
    );
    expect([counts.openCards, counts.doneCards, counts.openBugs]).toEqual([
      2, 1, 1,
    ]);
  });
});

test("prompts name the active Blueprint where they have a wording for it", () => {
  const [first, , third] = PROMPT_GROUPS[0].prompts;
  expect(promptText(first, "BP_Door")).toMatch(/^Read BP_Door and give me/);
  expect(promptText(first, null)).toMatch(/^Read my project/);
  expect(promptText(PROMPT_GROUPS[1].prompts[0], "BP_Door")).toMatch(
    /^I want to build a health system/,
  );
  expect(promptText(third, "BP_$&")).toContain("Read BP_$& and identify");
});
