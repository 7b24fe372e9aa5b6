import { describe, expect, test } from "vitest";
import { isVersionOlder, updateMessage } from "./version";

describe("isVersionOlder", () => {
  test.each([
    ["2.0.2", "2.0.10", true],
    ["2.0.2", "2.0.3", true],
    ["2.0.2", "2.0", false],
    ["2.0", "2.0.1", true],
    ["2.1", "2.0.9", false],
    ["2.0.2", "2.0.2", false],
    ["1.9.9", "2.0.0", true],
    ["2.0.2.1", "2.0.2.9", false],
    ["2.x.5", "2.0.6", true],
    ["2.0.2", "v3", false],
    ["", "0.0.1", true],
  ])("%s older than %s: %s", (a, b, older) => {
    expect(isVersionOlder(a, b)).toBe(older);
  });
});

describe("update check message", () => {
  test.each([
    [
      { min_version: "2.0.3", latest: "2.1.0" },
      "⚠ This version is no longer supported. Please update immediately.",
    ],
    [
      { latest: "2.1.0", download: "https://x.test/dl" },
      "v2.1.0 is available. ↗ https://x.test/dl",
    ],
    [{ latest: "1.9.0" }, "v1.9.0 is available. "],
    [{ latest: "2.0.2" }, "You are on the latest version."],
    [{ min_version: "2.0.0" }, "You are on the latest version."],
    [{}, "You are on the latest version."],
  ])("%o", (file, message) => {
    expect(updateMessage(file, "2.0.2")).toBe(message);
  });
});
