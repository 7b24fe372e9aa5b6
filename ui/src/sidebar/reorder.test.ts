import { expect, test } from "vitest";
import { dropPosition, reorderList, type DropPosition } from "./reorder";

const list = ["A", "B", "C", "X"].map((id) => ({ id }));

test.each<{
  source: string;
  target: string;
  position: DropPosition;
  order: string[] | null;
}>([
  { source: "A", target: "C", position: "below", order: ["B", "C", "A", "X"] },
  { source: "A", target: "C", position: "above", order: ["B", "A", "C", "X"] },
  { source: "X", target: "A", position: "above", order: ["X", "A", "B", "C"] },
  { source: "C", target: "X", position: "below", order: ["A", "B", "X", "C"] },
  { source: "B", target: "A", position: "below", order: ["A", "B", "C", "X"] },
  { source: "B", target: "B", position: "above", order: null },
  { source: "gone", target: "A", position: "above", order: null },
  { source: "A", target: "gone", position: "above", order: null },
])(
  "$source dropped $position $target gives $order",
  ({ source, target, position, order }) => {
    expect(
      reorderList(list, source, target, position)?.map((i) => i.id) ?? null,
    ).toEqual(order);
  },
);

test.each([
  { y: 100, position: "above" },
  { y: 111, position: "above" },
  { y: 112, position: "below" },
  { y: 123, position: "below" },
])(
  "a pointer at $y over a row at 100 of height 24 is $position",
  ({ y, position }) => {
    expect(dropPosition(y, 100, 24)).toBe(position);
  },
);
