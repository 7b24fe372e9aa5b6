import { describe, expect, it } from "vitest";
import { failureText, type FailureContext } from "./failure";

describe("failureText", () => {
  const taken =
    "UNIQUE constraint failed: functions.blueprint_id, functions.name";
  const gone = "Query returned no rows";
  const cases: [string, unknown, FailureContext, string][] = [
    ["a bare error text", "disk I/O error", {}, "disk I/O error"],
    ["an Error's message", new Error("disk I/O error"), {}, "disk I/O error"],
    [
      "a taken name",
      taken,
      { name: "Jump\u202E" },
      'The name "\u2068Jump\u202E\u2069" is already in use.',
    ],
    ["a uniqueness failure with no name known", taken, {}, taken],
    [
      "a name that is not the cause",
      "disk I/O error",
      { name: "Jump" },
      "disk I/O error",
    ],
    [
      "an action's failure",
      "disk I/O error",
      { action: "Could not create card" },
      "Could not create card: disk I/O error",
    ],
    [
      "a token the browser host refuses",
      "401 Unauthorized",
      { action: "Could not save the overview" },
      "Could not save the overview: this page's address is from an earlier start of Wirevane",
    ],
    [
      "a deleted item in an action",
      gone,
      { action: "Could not save the step" },
      "Could not save the step: it no longer exists",
    ],
    [
      "a deleted item with no action named",
      `Function not found: ${gone}`,
      {},
      `Function not found: ${gone}`,
    ],
    [
      "a taken name in an action",
      new Error(taken),
      { action: "Could not rename the design", name: "Plan" },
      'Could not rename the design: The name "\u2068Plan\u2069" is already in use.',
    ],
  ];
  it.each(cases)("%s", (_, error, context, expected) => {
    expect(failureText(error, context)).toBe(expected);
  });
});
