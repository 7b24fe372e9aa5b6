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
    ["1.0", "1.0"],
    ["1.23456", "1.23"],
    ["X=1.00000 Y=-2.50000", "X=1.00 Y=-2.50"],
    ["12", "12"],
    ["a".repeat(28), "a".repeat(28)],
    ["a".repeat(29), `${"a".repeat(28)}…`],
    ["", ""],
  ])("%s", (value, shown) => {
    expect(formatPinDefault(value)).toBe(shown);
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
