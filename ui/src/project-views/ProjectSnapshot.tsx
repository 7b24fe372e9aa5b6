import { useState } from "react";
import { useAppStore } from "../store";
import {
  entryShown,
  liveFunctionsOf,
  pendingFunctions,
  percent,
  PENDING_SHOWN,
  STATUS_FILTERS,
  summary,
  timeOfDay,
  type BlueprintEntry,
  type DesignEntry,
  type StatusFilter,
} from "./snapshot";
import { ProgressBar, StatusDot, StepDots } from "./SnapshotDrawing";
import { useSnapshot } from "./useSnapshot";
import { LoadNote, NoProject } from "../shared/LoadNote";
import { LOADED } from "../shared/useLoad";
import { Isolated } from "../shared/Isolated";

const capitalised = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

function toggled(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(id)) next.add(id);
  return next;
}

function Figure({
  value,
  label,
  green = false,
}: {
  value: string | number;
  label: string;
  green?: boolean;
}) {
  return (
    <div className="flex flex-1 flex-col items-center rounded border border-border bg-bg2 py-1.5">
      <span
        className={`tx-md font-semibold ${green ? "text-green" : "text-fg"}`}
      >
        {value}
      </span>
      <span className="tx-xs text-fg3">{label}</span>
    </div>
  );
}

function Arrow({ open }: { open: boolean }) {
  return (
    <span aria-hidden="true" className="w-3 shrink-0 text-fg3">
      {open ? "▾" : "▸"}
    </span>
  );
}

function BlueprintRow({
  entry,
  chosen,
  open,
  onClick,
}: {
  entry: BlueprintEntry;
  chosen: boolean;
  open: boolean;
  onClick: () => void;
}) {
  const functions = useAppStore((s) => s.functions);
  const pendingNames = new Set(entry.emptyFns);
  const completed = open
    ? liveFunctionsOf(functions, entry.id).filter(
        (f) => !pendingNames.has(f.name),
      )
    : [];
  return (
    <li>
      <button
        type="button"
        aria-expanded={open}
        onClick={onClick}
        className={`flex w-full items-center gap-1.5 border-l-2 px-2 py-1 text-left tx-sm hover:bg-bg3 ${
          chosen ? "border-accent" : "border-transparent"
        }`}
      >
        <Arrow open={open} />
        <StatusDot done={entry.withBgl} total={entry.totalFns} />
        <Isolated
          text={entry.name}
          cut
          className={`flex-1 ${chosen ? "text-accent" : "text-fg"}`}
        />
        <span className="font-mono tx-xs text-fg2">
          {entry.withBgl}/{entry.totalFns}
        </span>
        {entry.emptyFns.length > 0 && (
          <span
            title={`${entry.emptyFns.length} pending`}
            className="inline-block h-1.5 w-1.5 rounded-full bg-fg3"
          />
        )}
      </button>
      {open && (
        <ul className="flex flex-col pb-1 pl-8 tx-sm">
          {entry.totalFns === 0 && <li className="text-fg3">No functions</li>}
          {completed.map((f) => (
            <li key={f.id} className="flex items-center gap-1.5 text-fg2">
              <span className="text-green">✓</span>
              <Isolated text={f.name} cut className="font-mono" />
            </li>
          ))}
          {entry.emptyFns.map((name, i) => (
            <li
              key={`${i}:${name}`}
              className="flex items-center gap-1.5 text-fg2"
            >
              <span className="inline-block h-2 w-2 border border-fg3" />
              <Isolated text={name} cut className="font-mono" />
              <span className="tx-xs text-fg3">pending</span>
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

function DesignRow({
  design,
  open,
  onClick,
}: {
  design: DesignEntry;
  open: boolean;
  onClick: () => void;
}) {
  const pending = design.total - design.done;
  return (
    <li>
      <button
        type="button"
        aria-expanded={open}
        onClick={onClick}
        className="flex w-full items-center gap-1.5 px-2 py-1 text-left tx-sm hover:bg-bg3"
      >
        <Arrow open={open} />
        <span className="min-w-0 flex-1 truncate text-fg">{design.title}</span>
        <span className="font-mono tx-xs text-fg2">
          {design.done}/{design.total}
        </span>
      </button>
      {open && (
        <div className="flex flex-col gap-1 px-7 pb-1.5">
          <StepDots done={design.done} total={design.total} />
          {design.total > 0 && (
            <div className="flex gap-3 tx-xs">
              <span className="text-green">✓ {design.done} done</span>
              <span className="text-fg3">○ {pending} pending</span>
            </div>
          )}
        </div>
      )}
    </li>
  );
}

/** The sidebar of the Project Snapshot section: progress per Blueprint and per design. */
export function ProjectSnapshot() {
  const { projectId, snapshot, building, build, load } = useSnapshot();
  const blueprintsLoad = useAppStore((s) => s.blueprintsLoad);
  const functionsLoad = useAppStore((s) => s.functionsLoad);
  const chosenId = useAppStore((s) => s.activeSnapshotBpId);
  const [openBps, setOpenBps] = useState<ReadonlySet<string>>(new Set());
  const [openDesigns, setOpenDesigns] = useState<ReadonlySet<string>>(
    new Set(),
  );
  const [showAll, setShowAll] = useState(false);
  const [search, setSearch] = useState("");
  const [status, setStatus] = useState<StatusFilter>("all");

  if (projectId === null)
    return (
      <NoProject
        text="Select a project to see its snapshot."
        className="p-3 tx-sm"
      />
    );
  // Built from the sidebar's lists: counts only once they are in.
  const catalogIn =
    blueprintsLoad.state === "loaded" && functionsLoad.state === "loaded";

  const entries = snapshot?.blueprints ?? [];
  const shown = entries.filter((e) => entryShown(e, search, status));
  const totals = summary(entries);
  const pending = pendingFunctions(entries);
  const designs = snapshot?.designs ?? [];
  const steps = designs.reduce(
    (acc, d) => ({ done: acc.done + d.done, total: acc.total + d.total }),
    { done: 0, total: 0 },
  );

  return (
    <section
      aria-label="Project Snapshot"
      className="flex min-h-0 flex-1 flex-col"
    >
      <header className="flex shrink-0 items-center justify-between px-3 py-2">
        <h2 className="tx-sm font-semibold uppercase tracking-wide text-fg2">
          Project Snapshot
        </h2>
        <button
          type="button"
          title="Refresh snapshot"
          aria-label="Refresh snapshot"
          disabled={building}
          onClick={() => void build()}
          className="rounded px-1 text-fg3 hover:text-fg disabled:opacity-40"
        >
          ↻
        </button>
      </header>
      <LoadNote load={blueprintsLoad} what="The blueprints" />
      <LoadNote
        load={blueprintsLoad.state === "loaded" ? functionsLoad : LOADED}
        what="The functions"
      />
      <LoadNote load={load} what="The snapshot" />
      {catalogIn && snapshot && (
        <div className="flex shrink-0 flex-col gap-1.5 px-3 pb-2">
          <div className="relative">
            <input
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              placeholder="Search blueprints…"
              className="w-full rounded border border-border bg-bg2 px-2 py-1 tx-sm text-fg outline-none focus:border-accent"
            />
            {search && (
              <button
                type="button"
                aria-label="Clear search"
                onClick={() => setSearch("")}
                className="absolute top-1/2 right-1.5 -translate-y-1/2 text-fg3 hover:text-fg"
              >
                ×
              </button>
            )}
          </div>
          <div className="flex gap-1" role="group" aria-label="Status filter">
            {STATUS_FILTERS.map((f) => (
              <button
                key={f}
                type="button"
                aria-pressed={f === status}
                onClick={() => setStatus(f)}
                className={`flex-1 rounded px-1.5 py-0.5 tx-xs ${
                  f === status
                    ? "bg-accent/20 text-accent"
                    : "text-fg2 hover:bg-bg3"
                }`}
              >
                {capitalised(f)}
              </button>
            ))}
          </div>
        </div>
      )}
      <div className="min-h-0 flex-1 overflow-y-auto pb-2">
        {catalogIn && building && !snapshot && (
          <p className="px-3 tx-sm text-fg3">Building snapshot…</p>
        )}
        {catalogIn && snapshot && (
          <>
            <div className="flex gap-1.5 px-3">
              <Figure value={entries.length} label="Blueprints" />
              <Figure
                value={`${totals.done}/${totals.total}`}
                label="Implemented"
              />
              <Figure
                value={totals.pending}
                label="Pending fns"
                green={totals.pending === 0}
              />
            </div>
            {totals.total > 0 && (
              <div className="flex flex-col gap-1 px-3 pt-2">
                <ProgressBar value={totals.done} total={totals.total} />
                <span className="tx-xs text-fg2">
                  {percent(totals.done, totals.total)}% of functions have
                  implementation
                </span>
              </div>
            )}
            {shown.length > 0 && (
              <div className="pt-3">
                <h3 className="flex justify-between px-3 pb-1 tx-xs font-semibold uppercase text-fg3">
                  Blueprints
                  {search && (
                    <span className="normal-case">
                      {shown.length} of {entries.length}
                    </span>
                  )}
                </h3>
                <ul aria-label="Snapshot blueprints">
                  {shown.map((e) => (
                    <BlueprintRow
                      key={e.id}
                      entry={e}
                      chosen={e.id === chosenId}
                      open={openBps.has(e.id)}
                      onClick={() => {
                        useAppStore.getState().setActiveSnapshotBp(e.id);
                        setOpenBps((s) => toggled(s, e.id));
                      }}
                    />
                  ))}
                </ul>
              </div>
            )}
            {designs.length > 0 && (
              <div className="pt-3">
                <h3 className="px-3 pb-1 tx-xs font-semibold uppercase text-fg3">
                  Design Progress
                </h3>
                {steps.total > 0 && (
                  <div className="flex flex-col gap-1 px-3 pb-1">
                    <ProgressBar
                      value={steps.done}
                      total={steps.total}
                      color="var(--color-green)"
                    />
                    <span className="tx-xs text-fg2">
                      {steps.done}/{steps.total} steps completed
                    </span>
                  </div>
                )}
                <ul>
                  {designs.map((d) => (
                    <DesignRow
                      key={d.id}
                      design={d}
                      open={openDesigns.has(d.id)}
                      onClick={() => setOpenDesigns((s) => toggled(s, d.id))}
                    />
                  ))}
                </ul>
              </div>
            )}
            {pending.length > 0 && (
              <div className="pt-3">
                <h3 className="flex justify-between px-3 pb-1 tx-xs font-semibold uppercase text-fg3">
                  Pending <span>{pending.length}</span>
                </h3>
                <ul className="px-3 tx-sm">
                  {(showAll ? pending : pending.slice(0, PENDING_SHOWN)).map(
                    (p) => (
                      <li key={p.key} className="flex gap-1 truncate py-0.5">
                        <span className="text-fg2">{p.blueprint}</span>
                        <span className="text-fg3">›</span>
                        <span className="truncate font-mono text-fg">
                          {p.fn}
                        </span>
                      </li>
                    ),
                  )}
                </ul>
                {pending.length > PENDING_SHOWN && (
                  <button
                    type="button"
                    onClick={() => setShowAll((v) => !v)}
                    className="px-3 tx-xs text-accent hover:underline"
                  >
                    {showAll ? "Show less" : `Show all ${pending.length}`}
                  </button>
                )}
              </div>
            )}
            <p className="px-3 pt-3 tx-xs text-fg3">
              Updated {timeOfDay(snapshot.generatedAt)}
            </p>
          </>
        )}
      </div>
    </section>
  );
}
