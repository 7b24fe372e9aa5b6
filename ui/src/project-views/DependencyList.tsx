import { useMemo, useState } from "react";
import { VirtualRows } from "../shared/VirtualRows";
import { useAppStore } from "../store";
import { connectionCounts } from "./dependencyLayout";
import { useDependencies, useLiveBlueprints } from "./useDependencies";
import { Isolated } from "../shared/Isolated";
import { LoadNote, NoProject } from "../shared/LoadNote";

const ROW_HEIGHT = 26;

function Connections({ out, into }: { out: number; into: number }) {
  if (out === 0 && into === 0)
    return <span className="shrink-0 tx-xs text-fg3">no connections</span>;
  return (
    <>
      {out > 0 && <span className="shrink-0 tx-xs text-accent">→ {out}</span>}
      {into > 0 && <span className="shrink-0 tx-xs text-fg2">← {into}</span>}
    </>
  );
}

/** The sidebar of the Dependency Map section: each Blueprint with its numbers of connections. */
export function DependencyList() {
  const { projectId, entries, load, reload } = useDependencies();
  const blueprintsLoad = useAppStore((s) => s.blueprintsLoad);
  const live = useLiveBlueprints();
  const activeId = useAppStore((s) => s.activeBlueprintId);
  const [filter, setFilter] = useState("");
  const counts = useMemo(() => entries && connectionCounts(entries), [entries]);
  const q = filter.trim().toLowerCase();
  const rows = q ? live.filter((b) => b.name.toLowerCase().includes(q)) : live;

  return (
    <section aria-label="Dependencies" className="flex min-h-0 flex-1 flex-col">
      <header className="flex shrink-0 items-center justify-between px-3 py-2">
        <h2 className="tx-sm font-semibold uppercase tracking-wide text-fg2">
          Dependencies
        </h2>
        <button
          type="button"
          title="Refresh"
          aria-label="Refresh"
          onClick={reload}
          className="rounded px-1 text-fg3 hover:text-fg"
        >
          ↻
        </button>
      </header>
      <div className="relative shrink-0 px-3 pb-2">
        <input
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Escape") setFilter("");
          }}
          placeholder="Filter…"
          className="w-full rounded border border-border bg-bg2 px-2 py-1 tx-sm text-fg outline-none focus:border-accent"
        />
        {filter && (
          <button
            type="button"
            aria-label="Clear filter"
            onClick={() => setFilter("")}
            className="absolute top-1/2 right-4.5 -translate-y-1/2 -mt-1 text-fg3 hover:text-fg"
          >
            ✕
          </button>
        )}
      </div>
      {projectId === null ? (
        <NoProject text="No blueprints" className="px-3 tx-sm" />
      ) : (
        <>
          <LoadNote load={blueprintsLoad} what="The blueprints" />
          <LoadNote load={load} what="The dependencies" />
        </>
      )}
      {projectId === null ||
      blueprintsLoad.state !== "loaded" ||
      load.state === "loading" ? null : live.length === 0 ? (
        <p className="px-3 tx-sm text-fg3">No blueprints</p>
      ) : rows.length === 0 ? (
        <p className="px-3 tx-sm text-fg3">No results</p>
      ) : (
        <VirtualRows
          role="list"
          label="Blueprint dependencies"
          count={rows.length}
          rowHeight={ROW_HEIGHT}
          renderRow={(i) => {
            const bp = rows[i];
            const active = bp.id === activeId;
            return (
              <button
                key={bp.id}
                type="button"
                role="listitem"
                onClick={() => useAppStore.getState().setActiveBlueprint(bp.id)}
                style={{ height: ROW_HEIGHT }}
                className={`flex w-full items-center gap-2 border-l-2 px-3 text-left tx-sm hover:bg-bg3 ${
                  active ? "border-accent bg-bg3" : "border-transparent"
                }`}
              >
                <Isolated text={bp.name} cut className="flex-1 text-fg" />
                {counts && (
                  <Connections
                    out={counts.outOf(bp.id)}
                    into={counts.inOf(bp.name)}
                  />
                )}
              </button>
            );
          }}
        />
      )}
    </section>
  );
}
