import type { BpFunction } from "../types/catalog";

/** The 22 px bar under the workspace: the plug-in's state and the open function. */
export function StatusBar({
  connected,
  fn,
}: {
  connected: boolean;
  fn: BpFunction | undefined;
}) {
  return (
    <footer className="flex h-[22px] shrink-0 items-center gap-2 border-t border-border bg-bg2 px-3 tx-xs text-fg3">
      <span
        className={`h-1.5 w-1.5 rounded-full ${
          connected ? "bg-green shadow-[0_0_6px_var(--color-green)]" : "bg-fg3"
        }`}
      />
      <span className={connected ? "text-green" : ""}>
        {connected ? "UE5 Connected" : "UE5 Offline"}
      </span>
      {fn && (
        <>
          <span>|</span>
          <span>{fn.node_count} nodes</span>
          <span>|</span>
          <span className="truncate text-accent">{fn.name}</span>
        </>
      )}
      <span className="ml-auto">SQLite</span>
      <span>|</span>
      <span>Wirevane v2.0</span>
    </footer>
  );
}
