import type { ReactNode } from "react";
import { useAppStore } from "../store";
import type { BpFunction } from "../types/catalog";
import { liveFunctionsOf, percent } from "./snapshot";
import { ProgressBar } from "./SnapshotDrawing";
import { ViewMessage } from "./ViewMessage";
import { Isolated } from "../shared/Isolated";

function Figure({
  value,
  label,
  color,
}: {
  value: string | number;
  label: string;
  color: string;
}) {
  return (
    <div className="flex flex-col gap-0.5 rounded-md border border-border bg-bg2 px-3 py-2">
      <span className="text-xl font-semibold" style={{ color }}>
        {value}
      </span>
      <span className="tx-xs text-fg3">{label}</span>
    </div>
  );
}

function FunctionLinks({
  title,
  marker,
  functions,
  onOpen,
}: {
  title: string;
  marker: ReactNode;
  functions: BpFunction[];
  onOpen: (fn: BpFunction) => void;
}) {
  if (functions.length === 0) return null;
  return (
    <section aria-label={title} className="flex flex-col gap-1">
      <h3 className="flex items-center gap-2 tx-sm font-semibold text-fg2">
        {marker}
        {title} — {functions.length}
      </h3>
      <ul className="flex flex-col">
        {functions.map((fn) => (
          <li key={fn.id}>
            <button
              type="button"
              onClick={() => onOpen(fn)}
              className="flex w-full items-center justify-between rounded px-2 py-1 text-left font-mono tx-sm text-fg hover:bg-bg3"
            >
              <Isolated text={fn.name} cut />
              <span className="text-fg3">→</span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The Project Snapshot's main area: how far the Blueprint chosen in the sidebar list is. */
export function SnapshotBlueprintPanel({
  searchQuery,
}: {
  searchQuery?: string;
}) {
  const blueprint = useAppStore((s) =>
    s.blueprints.find((b) => b.id === s.activeSnapshotBpId),
  );
  const functions = useAppStore((s) => s.functions);
  if (!blueprint)
    return <ViewMessage icon="◎" text="Select a blueprint from the sidebar" />;

  const q = searchQuery?.toLowerCase();
  const shown = liveFunctionsOf(functions, blueprint.id).filter(
    (f) => !q || f.name.toLowerCase().includes(q),
  );
  const complete = shown.filter((f) => f.completed);
  const pending = shown.filter((f) => !f.completed);
  const pct = percent(complete.length, shown.length);

  const store = useAppStore.getState;
  const openBlueprint = () => {
    store().setActiveBlueprint(blueprint.id);
    store().setActiveRailSection("blueprints");
  };
  const openFunction = (fn: BpFunction) => {
    store().setActiveBlueprint(blueprint.id);
    store().setActiveFunction(fn.id);
    store().setActiveRailSection("blueprints");
  };

  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-5">
      <div className="flex items-center gap-3">
        <h2
          className="min-w-0 truncate tx-lg font-semibold text-fg"
          title={blueprint.name}
        >
          <Isolated text={blueprint.name} />
        </h2>
        <button
          type="button"
          onClick={openBlueprint}
          className="rounded border border-border px-2 py-0.5 tx-sm text-fg2 hover:text-fg"
        >
          Open →
        </button>
      </div>
      <div className="grid grid-cols-4 gap-2">
        <Figure
          value={shown.length}
          label="Functions"
          color="var(--color-fg)"
        />
        <Figure
          value={complete.length}
          label="Complete"
          color="var(--color-green)"
        />
        <Figure
          value={pending.length}
          label="Pending"
          color={
            pending.length === 0 ? "var(--color-green)" : "var(--color-fg2)"
          }
        />
        <Figure
          value={`${pct}%`}
          label="Progress"
          color="var(--color-accent)"
        />
      </div>
      <ProgressBar value={complete.length} total={shown.length} height={6} />
      {shown.length === 0 ? (
        <p className="tx-sm text-fg3">No functions in this blueprint.</p>
      ) : (
        <>
          <FunctionLinks
            title="Complete"
            marker={
              <span
                className="inline-block h-2 w-2 rounded-full bg-green"
                style={{ boxShadow: "0 0 4px var(--color-green)" }}
              />
            }
            functions={complete}
            onOpen={openFunction}
          />
          <FunctionLinks
            title="Pending"
            marker={<span className="inline-block h-2 w-2 border border-fg3" />}
            functions={pending}
            onOpen={openFunction}
          />
        </>
      )}
    </div>
  );
}
