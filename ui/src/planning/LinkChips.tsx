import type { Blueprint, BpFunction } from "../types/catalog";
import { FindText } from "./findText";

/** Chips with the names of a linked Blueprint and function that the lists hold. */
export function LinkChips({
  blueprintId,
  functionId,
  blueprints,
  functions,
}: {
  blueprintId: string | null;
  functionId: string | null;
  blueprints: Blueprint[];
  functions: BpFunction[];
}) {
  const blueprint = blueprintId
    ? blueprints.find((b) => b.id === blueprintId)
    : undefined;
  const fn = functionId
    ? functions.find((f) => f.id === functionId)
    : undefined;
  if (!blueprint && !fn) return null;
  return (
    <div className="flex min-w-0 flex-wrap gap-1 font-mono tx-xs">
      {blueprint && (
        <span
          dir="auto"
          title={blueprint.name}
          className="max-w-full truncate rounded bg-bg3 px-1.5 py-0.5 text-fg2 [unicode-bidi:isolate]"
        >
          <FindText text={blueprint.name} />
        </span>
      )}
      {fn && (
        <span
          dir="auto"
          title={fn.name}
          className="max-w-full truncate rounded bg-accent/10 px-1.5 py-0.5 text-accent [unicode-bidi:isolate]"
        >
          <FindText text={fn.name} />
        </span>
      )}
    </div>
  );
}
