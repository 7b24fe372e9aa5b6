import type { BpFunction } from "../types/catalog";
import { Isolated } from "../shared/Isolated";
import { useNodeCount } from "./useNodeCount";

/** The 22 px bar under the workspace: the plug-in's state and the open function. */
export function StatusBar({
  connected,
  fn,
}: {
  connected: boolean;
  fn: BpFunction | undefined;
}) {
  const nodes = useNodeCount(fn);
  return (
    <footer className="flex h-[22px] shrink-0 items-center gap-2 border-t border-border bg-bg2 px-3 tx-xs whitespace-nowrap text-fg3">
      <span
        className={`h-1.5 w-1.5 rounded-full ${
          connected ? "bg-green shadow-[0_0_6px_var(--color-green)]" : "bg-fg3"
        }`}
      />
      <span className={`shrink-0 ${connected ? "text-green" : ""}`}>
        {connected ? "UE5 Connected" : "UE5 Offline"}
      </span>
      {fn && (
        <>
          <span>|</span>
          <span className="shrink-0">{nodes ?? "…"} nodes</span>
          <span>|</span>
          <Isolated text={fn.name} cut className="text-accent" />
        </>
      )}
      <span className="ml-auto pl-2">SQLite</span>
      <span>|</span>
      <span>Wirevane v2.0</span>
    </footer>
  );
}
