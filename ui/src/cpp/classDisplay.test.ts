import { describe, expect, test } from "vitest";
import type { CppClass, CppMethod } from "../types/cpp";
import {
  cardOrder,
  headerTitle,
  implTitle,
  matchingMethods,
  methodCount,
  shortPath,
} from "./classDisplay";

const cls = (file_path: string, name = "AMyActor"): CppClass => ({
  id: "c1",
  project_id: "p1",
  name,
  parent: null,
  file_path,
  header: "",
  impl: null,
  created_at: 0,
  updated_at: 0,
});

const method = (
  name: string,
  signature: string,
  body: string | null,
  order_index: number,
): CppMethod => ({
  id: name,
  class_id: "c1",
  name,
  signature,
  body,
  order_index,
});

const METHODS = [
  method(
    "BeginPlay",
    "virtual void BeginPlay() override",
    "{ Super::BeginPlay(); }",
    0,
  ),
  method("Fire", "void Fire(int32 Count)", null, 1),
  method("GetHealth", "float GetHealth() const", "", 2),
  method("Reload", "void Reload(FName Weapon)", "{ Ammo = 10; }", 3),
];

describe("title and path display", () => {
  test.each([
    ["C:\\Game\\Source\\Actors\\MyActor.h", "Actors/MyActor.h"],
    ["Source/Game/Actors/MyActor.h", "Actors/MyActor.h"],
    ["Source\\Game/Mixed.h", "Game/Mixed.h"],
    ["MyActor.h", "MyActor.h"],
  ])("shortPath(%s) is %s", (path, shown) => {
    expect(shortPath(path)).toBe(shown);
  });

  test.each([
    ["Source/MyActor.h", "Source/MyActor.h", "Source/MyActor.cpp"],
    ["Source/MyActor.H", "Source/MyActor.H", "Source/MyActor.cpp"],
    ["Source/MyActor.hpp", "Source/MyActor.hpp", "Source/MyActor.hpp"],
    ["Source/my.h/Actor.hh", "Source/my.h/Actor.hh", "Source/my.h/Actor.hh"],
    ["", "AMyActor.h", "AMyActor.cpp"],
  ])("a class at %j titles its panels %s and %s", (path, header, impl) => {
    expect(headerTitle(cls(path))).toBe(header);
    expect(implTitle(cls(path))).toBe(impl);
  });
});

describe("method filtering", () => {
  test.each<[string | undefined, string[], string]>([
    [
      undefined,
      ["BeginPlay", "Fire", "GetHealth", "Reload"],
      "4 methods — 2 with body",
    ],
    [
      "",
      ["BeginPlay", "Fire", "GetHealth", "Reload"],
      "4 methods — 2 with body",
    ],
    ["fire", ["Fire"], "1 / 4 methods — 0 with body"],
    ["RELOAD", ["Reload"], "1 / 4 methods — 1 with body"],
    ["int32", ["Fire"], "1 / 4 methods — 0 with body"],
    ["void", ["BeginPlay", "Fire", "Reload"], "3 / 4 methods — 2 with body"],
    ["override", ["BeginPlay"], "1 / 4 methods — 1 with body"],
    ["ammo", [], "0 / 4 methods — 0 with body"],
    ["nothing", [], "0 / 4 methods — 0 with body"],
  ])("query %j matches %j", (query, names, count) => {
    const matching = matchingMethods(METHODS, query);
    expect(matching.map((m) => m.name)).toEqual(names);
    expect(methodCount(METHODS, matching, query)).toBe(count);
  });

  test("cards show methods with a body first, each group in stored order", () => {
    const shuffled = [METHODS[3], METHODS[1], METHODS[2], METHODS[0]];
    expect(cardOrder(shuffled).map((m) => m.name)).toEqual([
      "BeginPlay",
      "Reload",
      "Fire",
      "GetHealth",
    ]);
  });
});
