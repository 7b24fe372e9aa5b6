import { describe, expect, test } from "vitest";
import {
  canvasPinLabel,
  formatPinDefault,
  pinTypesCompatible,
  pinZeroValue,
} from "./pins";

describe("pinTypesCompatible", () => {
  test.each([
    ["int", "float", false],
    ["float", "double", true],
    ["real", "Float", true],
    ["string", "text", true],
    ["object", "class", true],
    ["exec", "exec", true],
    ["exec", "bool", false],
    ["bool", "exec", false],
    ["Vector", "vector", true],
    ["string", "name", false],
    ["int", "int64", false],
  ])("%s → %s: %s", (a, b, ok) => {
    expect(pinTypesCompatible(a, b)).toBe(ok);
    expect(pinTypesCompatible(b, a)).toBe(ok);
  });
});

describe("formatPinDefault", () => {
  test.each([
    ["float", "1.0", "1.0"],
    ["float", "1.23456", "1.23"],
    ["struct", "X=1.00000 Y=-2.50000", "X=1.00 Y=-2.50"],
    ["int", "12", "12"],
    ["string", "a".repeat(28), "a".repeat(28)],
    ["string", "a".repeat(29), `${"a".repeat(28)}…`],
    ["string", "", ""],
    // A text pin shows what it holds, never a number rounded inside it.
    ["string", "123.456.0.0", "123.456.0.0"],
    ["String", "0.016667", "0.016667"],
    ["name", "v1.2.345", "v1.2.345"],
    ["text", "Version 10.25.125", "Version 10.25.125"],
    [
      "string",
      "Seen at 12.34567 on 1.2.345678",
      "Seen at 12.34567 on 1.2.3456…",
    ],
  ])("%s %s", (type, value, shown) => {
    expect(formatPinDefault(value, type)).toBe(shown);
  });
});

describe("pinZeroValue", () => {
  test.each([
    ["int", "0"],
    ["Int64", "0"],
    ["byte", "0"],
    ["real", "0"],
    ["bool", "false"],
    ["string", ""],
    ["object", ""],
  ])("%s", (type, zero) => {
    expect(pinZeroValue(type)).toBe(zero);
  });
});

describe("canvasPinLabel", () => {
  test.each([
    [{ name: "ReturnValue", friendlyName: "Return" }, "Return"],
    [{ name: "ReturnValue", friendlyName: "" }, "Return Value"],
    [{ name: "In_String", friendlyName: 'LOCGEN_FORMAT("x")' }, "In String"],
    [{ name: "bIsValid", friendlyName: "NSLOCTEXT(a)" }, "b Is Valid"],
    [{ name: "__", friendlyName: "" }, "__"],
  ])("%o", (pin, label) => {
    expect(canvasPinLabel(pin)).toBe(label);
  });
});
