import { afterEach, describe, expect, test, vi } from "vitest";
import {
  nodeGlowColor,
  nodeHeaderBackground,
  pinColor,
  storedNodeKind,
} from "./colors";

function theme(value: string | null) {
  vi.stubGlobal("document", {
    documentElement: { getAttribute: () => value },
  });
}

afterEach(() => vi.unstubAllGlobals());

describe("pinColor", () => {
  test.each([
    ["bool", "#c0392b"],
    ["Float", "#2ecc71"],
    ["double", "#2ecc71"],
    ["text", "#e91e8c"],
    ["name", "#e67e22"],
    ["class", "#3498db"],
    ["struct", "#9b59b6"],
    ["vector", "#e8d048"],
    ["rotator", "#9966cc"],
    ["SomethingElse", "#3498db"],
    ["", "#3498db"],
  ])("%s", (type, color) => {
    theme(null);
    expect(pinColor(type)).toBe(color);
  });

  test.each([
    [null, "#ffffff"],
    ["dark", "#ffffff"],
    ["light", "#1a2030"],
  ])("exec on theme %s", (value, color) => {
    theme(value);
    expect(pinColor("exec")).toBe(color);
  });
});

describe("storedNodeKind", () => {
  test.each([
    ["FEntry", "Move", "entry"],
    ["FResult", "Return", "entry"],
    ["Ev", "BeginPlay", "event"],
    ["Br", "Branch", "branch"],
    ["G", "Get Speed", "variable"],
    ["Sv", "Set Speed", "variable"],
    ["Mc", "ForEach", "macro"],
    ["CustomEventNode", "x", "event"],
    ["MyEntryPoint", "x", "entry"],
    ["K2Knot", "x", "value"],
    ["RerouteThing", "x", "value"],
    ["F", "EnhancedInputAction IA_Jump", "event"],
    ["F", "EnhancedInputActionJump", "function"],
    ["Seq", "Sequence", "function"],
    ["Op", "Add", "function"],
  ])("%s %s", (code, name, kind) => {
    expect(storedNodeKind(code, name)).toBe(kind);
  });
});

describe("node header and glow", () => {
  const gradient = (a: string, b: string) =>
    `linear-gradient(90deg, ${a}, ${b})`;
  test.each([
    [
      { nodeType: "entry", isPure: false },
      gradient("#b8860b", "#d4a017"),
      "#d4a017",
    ],
    [
      { nodeType: "event", isPure: false },
      gradient("#991b1b", "#c0392b"),
      "#c0392b",
    ],
    [{ nodeType: "return", isPure: false }, "#555", "#555"],
    [
      { nodeType: "variable", isPure: true, primaryPinType: "Bool" },
      "#c0392b",
      "#c0392b",
    ],
    [
      { nodeType: "variable", isPure: true, primaryPinType: "FMyStruct" },
      "#0f766e",
      "#0f766e",
    ],
    [
      { nodeType: "variable", isPure: true },
      gradient("#134e4a", "#0f766e"),
      "#0f766e",
    ],
    [
      { nodeType: "function", isPure: true },
      gradient("#134e4a", "#0f766e"),
      "#0f766e",
    ],
    [
      { nodeType: "variable", isPure: false, primaryPinType: "bool" },
      gradient("#1a4a8a", "#2563eb"),
      "#2563eb",
    ],
  ] as const)("%o", (node, header, glow) => {
    expect(nodeHeaderBackground(node)).toBe(header);
    expect(nodeGlowColor(node)).toBe(glow);
  });
});
