import type { Blueprint, BpFunction } from "../types/catalog";
import { Isolated } from "../shared/Isolated";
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
        <Isolated
          text={blueprint.name}
          cut
          className="max-w-full rounded bg-bg3 px-1.5 py-0.5 text-fg2"
        >
          <FindText text={blueprint.name} />
        </Isolated>
      )}
      {fn && (
        <Isolated
          text={fn.name}
          cut
          className="max-w-full rounded bg-accent/10 px-1.5 py-0.5 text-accent"
        >
          <FindText text={fn.name} />
        </Isolated>
      )}
    </div>
  );
}
