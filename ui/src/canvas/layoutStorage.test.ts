import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  positionsKey,
  readPlaced,
  readPositions,
  readWaypoints,
  writePlacedMark,
  writePositions,
  writeWireWaypoints,
} from "./layoutStorage";

beforeEach(() => {
  const items = new Map<string, string>();
  vi.stubGlobal("localStorage", {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  });
});

const at = (x: number, y: number) => ({ x, y });

describe("two pages on one function keep each other's layout", () => {
  it("positions: each page writes only the nodes it moved", () => {
    writePositions("f", [{ id: "n5", position: at(500, 5) }], 30);
    writePositions("f", [{ id: "n20", position: at(20, 200) }], 30);
    const stored = readPositions("f");
    expect(stored.nodeCount).toBe(30);
    expect(Object.fromEntries(stored.positions)).toEqual({
      n5: at(500, 5),
      n20: at(20, 200),
    });
  });

  it("positions saved for a graph of another size are dropped", () => {
    localStorage.setItem(
      positionsKey("f"),
      JSON.stringify({ nodeCount: 4, positions: { old: at(1, 1) } }),
    );
    writePositions("f", [{ id: "n1", position: at(2, 2) }], 5);
    expect([...readPositions("f").positions.keys()]).toEqual(["n1"]);
  });

  it("placed marks: a mark or unmark changes only its node", () => {
    writePlacedMark("f", "a", true);
    writePlacedMark("f", "b", true);
    expect([...writePlacedMark("f", "a", false)]).toEqual(["b"]);
    expect([...readPlaced("f")]).toEqual(["b"]);
  });

  it("waypoints: each wire's entry is written alone, per wire style", () => {
    writeWireWaypoints("f", "bezier", "e1", [at(1, 1)]);
    writeWireWaypoints("f", "bezier", "e2", [at(2, 2)]);
    writeWireWaypoints("f", "step", "e1", [at(3, 0)]);
    expect(writeWireWaypoints("f", "bezier", "e1", [])).toEqual({
      e2: [at(2, 2)],
    });
    expect(readWaypoints("f", "step")).toEqual({ e1: [at(3, 0)] });
  });
});
