import { expect, test } from "vitest";
import {
  canvasUpdateConcerns,
  readBlueprintReceived,
  readFunctionsChanged,
} from "./payloads";

const good = {
  blueprint: "BP_Door",
  blueprint_id: "b-1",
  functions: 2,
  project: "Arena",
};

test.each([
  { payload: null, id: null },
  { payload: "b-1", id: null },
  { payload: ["b-1"], id: null },
  { payload: {}, id: null },
  { payload: { blueprint_id: "" }, id: null },
  { payload: { blueprint_id: 5 }, id: null },
  { payload: { blueprint_id: { id: "b-1" } }, id: null },
  { payload: { blueprint_id: "b-1", extra: true }, id: "b-1" },
])("functions-changed $payload gives $id", ({ payload, id }) => {
  expect(readFunctionsChanged(payload)).toBe(id);
});

test.each([
  { payload: null, ok: false },
  { payload: "Arena", ok: false },
  { payload: [good], ok: false },
  { payload: { ...good, project: 1 }, ok: false },
  { payload: { ...good, blueprint: null }, ok: false },
  { payload: { ...good, blueprint_id: ["b-1"] }, ok: false },
  { payload: { ...good, functions: "2" }, ok: false },
  { payload: { ...good, project: undefined }, ok: false },
  { payload: good, ok: true },
])("blueprint-received $payload reads: $ok", ({ payload, ok }) => {
  expect(readBlueprintReceived(payload)).toEqual(ok ? good : null);
});

test.each([
  { payload: null, concerns: true },
  { payload: [], concerns: true },
  { payload: { function_id: null }, concerns: true },
  { payload: { function_id: "f-1" }, concerns: true },
  { payload: { function_id: "f-2" }, concerns: false },
  { payload: { function_id: 1 }, concerns: false },
])(
  "canvas-update $payload concerns f-1: $concerns",
  ({ payload, concerns }) => {
    expect(canvasUpdateConcerns(payload, "f-1")).toBe(concerns);
  },
);
