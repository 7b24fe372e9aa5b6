import { useEffect, useState, type ReactNode } from "react";
import { listLocalVariables, listVariables } from "../api";
import type { LocalVariableGroup, Variable } from "../types/graph";
import {
  containerBadge,
  displayType,
  filterVariables,
  typeColor,
  variableCount,
} from "./variables";
import { Isolated } from "../shared/Isolated";

interface Loaded {
  vars: Variable[];
  locals: LocalVariableGroup[];
}

function Badge({ text }: { text: string }) {
  return (
    <span className="rounded border border-border2 px-1 tx-xs text-fg3">
      {text}
    </span>
  );
}

function VariableRow({
  name,
  type,
  defaultValue,
  replicated,
}: {
  name: string;
  type: string;
  defaultValue: string | null;
  replicated: boolean;
}) {
  const color = typeColor(type) ?? "var(--color-fg3)";
  const badge = containerBadge(type);
  return (
    <li className="flex min-w-0 items-center gap-2 border-b border-border px-3 py-1 tx-sm last:border-b-0">
      <span
        className="h-2 w-2 shrink-0 rounded-full"
        style={{ background: color }}
      />
      <Isolated text={name} className="shrink-0 text-fg" />
      <span className="shrink-0 font-mono" style={{ color }}>
        <Isolated text={displayType(type)} />
      </span>
      {badge && <Badge text={badge} />}
      {defaultValue !== null && defaultValue !== "" && (
        <span className="min-w-0 truncate text-fg3" title={defaultValue}>
          = <Isolated text={defaultValue} />
        </span>
      )}
      {replicated && <Badge text="rep" />}
    </li>
  );
}

function Group({
  title,
  caps = true,
  children,
}: {
  title: string;
  caps?: boolean;
  children: ReactNode;
}) {
  return (
    <div className="mb-4">
      <h3
        className={`mb-1 tx-xs font-semibold text-fg3 ${caps ? "tracking-wider uppercase" : "font-mono"}`}
      >
        {title}
      </h3>
      <ul className="rounded-md border border-border bg-bg2">{children}</ul>
    </div>
  );
}

export function VariablesView({
  blueprintId,
  blueprintName,
  query,
}: {
  blueprintId: string;
  blueprintName: string;
  query: string | null;
}) {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [ownFilter, setOwnFilter] = useState("");

  useEffect(() => {
    let live = true;
    setLoaded(null);
    Promise.all([
      listVariables(blueprintId).catch(() => []),
      listLocalVariables(blueprintId).catch(() => []),
    ]).then(([vars, locals]) => live && setLoaded({ vars, locals }));
    return () => {
      live = false;
    };
  }, [blueprintId]);

  const filter = query ?? ownFilter;
  if (!loaded) return <div className="p-4 tx-sm text-fg3">Loading…</div>;
  const shown = filterVariables(loaded.vars, loaded.locals, filter);

  return (
    <section aria-label="Variables" className="flex h-full min-h-0 flex-col">
      <div className="flex h-8 shrink-0 items-center justify-between gap-2 border-b border-border px-3 tx-sm">
        <span className="truncate text-fg2" title={blueprintName}>
          <Isolated text={blueprintName} /> —{" "}
          {variableCount(shown.shown, shown.total, filter !== "")}
        </span>
        {query === null && (
          <input
            aria-label="Filter variables"
            placeholder="Filter…"
            value={ownFilter}
            onChange={(e) => setOwnFilter(e.target.value)}
            className="w-40 rounded border border-border2 bg-bg3 px-2 py-0.5 text-fg outline-none focus:border-accent"
          />
        )}
      </div>
      <div className="min-h-0 flex-1 overflow-auto p-3">
        {shown.total === 0 ? (
          <p className="tx-sm text-fg3">
            No variables — send Blueprint from UE5
          </p>
        ) : shown.shown === 0 ? (
          <p className="tx-sm text-fg3">No matches</p>
        ) : (
          <>
            {shown.groups.map((g) => (
              <Group key={g.category} title={g.category}>
                {g.vars.map((v) => (
                  <VariableRow
                    key={v.id}
                    name={v.name}
                    type={v.var_type}
                    defaultValue={v.default_value}
                    replicated={v.is_replicated}
                  />
                ))}
              </Group>
            ))}
            {shown.locals.length > 0 && (
              <div>
                <h2 className="mb-2 flex items-center gap-2 tx-sm font-semibold text-fg">
                  <span>Local Variables</span>
                  <Badge text="per-function" />
                </h2>
                {shown.locals.map((g) => (
                  <Group
                    key={g.function_id}
                    title={`fn ${g.function_name}`}
                    caps={false}
                  >
                    {g.vars.map((v) => (
                      <VariableRow
                        key={v.id}
                        name={v.name}
                        type={v.var_type}
                        defaultValue={v.default_value}
                        replicated={false}
                      />
                    ))}
                  </Group>
                ))}
              </div>
            )}
          </>
        )}
      </div>
    </section>
  );
}
