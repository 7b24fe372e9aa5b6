import { ViewportPortal } from "@xyflow/react";
import type { SVGProps } from "react";

/** One path of the far view: every shape of one look. */
export interface FarPath {
  key: string;
  look: SVGProps<SVGPathElement>;
}

type DataAttributes = { [name: `data-${string}`]: string | number };

/**
 * A layer of the far view on the canvas's viewport, in graph units: the still paths, then those
 * of the nodes being dragged, which alone are drawn again on each move. Nothing in it can be
 * grabbed; the canvas finds what is under the pointer itself.
 */
export function FarLayer({
  still,
  moving,
  ...data
}: { still: FarPath[]; moving: FarPath[] } & DataAttributes) {
  return (
    <ViewportPortal>
      <svg
        className="pointer-events-none absolute overflow-visible"
        style={{ left: 0, top: 0, width: 1, height: 1 }}
        aria-hidden="true"
        {...data}
      >
        {still.map((p) => (
          <path key={p.key} {...p.look} />
        ))}
        {moving.map((p) => (
          <path key={`moving ${p.key}`} {...p.look} />
        ))}
      </svg>
    </ViewportPortal>
  );
}
