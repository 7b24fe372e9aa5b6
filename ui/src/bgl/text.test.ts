import { describe, expect, test } from "vitest";
import { cutText, humanizeName, roundLongDecimals } from "./text";
import { operatorDisplayName } from "./titles";

describe("humanizeName", () => {
  test.each([
    ["ReceiveBeginPlay", "Receive Begin Play"],
    ["K2_SetTimer", "K2 Set Timer"],
    ["UIWidget", "UI Widget"],
    ["ABcDEf", "A Bc D Ef"],
    ["HTTP", "HTTP"],
    ["_lead_and_trail_", "lead and trail"],
    ["bIsDead", "b Is Dead"],
    ["Ünïcode", "Ünïcode"],
    ["", ""],
  ])("%j reads %j", (name, readable) => {
    expect(humanizeName(name)).toBe(readable);
  });
});

describe("roundLongDecimals", () => {
  test.each([
    ["1.23456", "1.23"],
    ["-0.5000", "-0.50"],
    ["2.5", "2.5"],
    ["0.123456,1.5", "0.12,1.5"],
    ["(X=1.000000,Y=-2.256000,Z=3)", "(X=1.00,Y=-2.26,Z=3)"],
    ["1.23.4567", "1.23.46"],
    ["v1.2345x", "v1.23x"],
    ["no numbers", "no numbers"],
  ])("%j gives %j", (text, rounded) => {
    expect(roundLongDecimals(text)).toBe(rounded);
  });

  // Worked on the digits themselves: no binary float between the text and its rounding.
  test.each([
    ["12345678901234567890.123", "12345678901234567890.12"],
    ["1000000000000000000000.123", "1000000000000000000000.12"],
    ["-98765432109876543210.987", "-98765432109876543210.99"],
    ["0.12345678901234567890123", "0.12"],
    ["007.12345", "007.12"],
    ["9.995", "10.00"],
    ["-99.9999", "-100.00"],
    ["1.005", "1.01"],
    ["-1.005", "-1.01"],
    ["2.675000", "2.68"],
    ["1.00499999999999999999", "1.00"],
    ["-0.001", "-0.00"],
    ["1.23456e+21", "1.23e+21"],
    ["6.02214076E-23", "6.02E-23"],
    ["1e-7,2.5e+300", "1e-7,2.5e+300"],
  ])("%j keeps its whole part: %j", (text, rounded) => {
    expect(roundLongDecimals(text)).toBe(rounded);
  });
});

test.each([
  ["a".repeat(50), "a".repeat(50)],
  ["a".repeat(60), "a".repeat(50) + "…"],
  ["😀".repeat(50), "😀".repeat(50)],
  ["😀".repeat(51), "😀".repeat(50) + "…"],
])("cutText keeps fifty characters of %j", (text, cut) => {
  expect(cutText(text, 50)).toBe(cut);
});

test.each([
  ["Multiply_FloatFloat", "× (Float)"],
  ["Divide_IntInt", "÷ (Int)"],
  ["BooleanOR", "|| (OR)"],
  ["Not_PreBool", "NOT"],
  ["Add_WildCardWildCard", "Add Wild Card Wild Card"],
  ["toString", "to String"],
  ["", ""],
])("operatorDisplayName(%j) is %j", (name, title) => {
  expect(operatorDisplayName(name)).toBe(title);
});
