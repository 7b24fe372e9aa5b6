import { useEffect, useState } from "react";
import { listFunctions } from "../api";
import type {
  Blueprint,
  BlueprintDependency,
  BpFunction,
} from "../types/catalog";
import {
  dependsOn,
  isCast,
  usedBy,
  type ConnectionGroup,
  type LayoutNode,
} from "./dependencyLayout";
import {
  openBlueprintNamed,
  openFunction,
  openFunctionNamed,
} from "./dependencyJumps";
import { plural } from "./shapes";
import { Isolated } from "../shared/Isolated";

/** The functions of the active Blueprint; none without one or when the load fails. */
function useFunctionsOf(blueprintId: string | null) {
  const [functions, setFunctions] = useState<BpFunction[]>([]);
  useEffect(() => {
    let live = true;
    if (blueprintId === null) {
      setFunctions([]);
      return;
    }
    listFunctions(blueprintId)
      .then((fns) => live && setFunctions(fns))
      .catch(() => live && setFunctions([]));
    return () => {
      live = false;
    };
  }, [blueprintId]);
  return functions;
}

function ConnectionBoxes({
  title,
  empty,
  arrow,
  groups,
  onEntry,
}: {
  title: string;
  empty: string;
  arrow: string;
  groups: ConnectionGroup[];
  onEntry: (group: ConnectionGroup, entry: BlueprintDependency) => void;
}) {
  return (
    <section aria-label={title} className="flex flex-col gap-1.5">
      <h3 className="tx-xs font-semibold uppercase text-fg3">{title}</h3>
      {groups.length === 0 && <p className="tx-sm text-fg3">{empty}</p>}
      {groups.map((g) => (
        <div key={g.name} className="rounded border border-border bg-bg2">
          <div className="flex justify-between gap-2 border-b border-border px-2 py-1 tx-sm">
            <Isolated text={g.name} cut className="font-mono text-fg" />
            <span className="shrink-0 text-fg3">
              {plural(g.entries.length, "call")}
            </span>
          </div>
          <ul className="py-0.5">
            {g.entries.map((e) => {
              const cast = isCast(e.fn_name);
              return (
                <li key={e.fn_name}>
                  <button
                    type="button"
                    onClick={() => onEntry(g, e)}
                    className={`flex w-full items-center gap-1.5 px-2 py-0.5 text-left tx-sm hover:bg-bg3 ${
                      cast ? "text-fg3 italic" : "text-fg2"
                    }`}
                  >
                    <span aria-hidden="true">{arrow}</span>
                    <Isolated
                      text={e.fn_name}
                      cut
                      className="flex-1 font-mono"
                    />
                    {cast && (
                      <span className="rounded border border-border px-1 tx-xs not-italic">
                        type
                      </span>
                    )}
                  </button>
                </li>
              );
            })}
          </ul>
        </div>
      ))}
    </section>
  );
}

/** The connections of the active Blueprint, and its functions to jump to. */
export function DependencySidePanel({
  blueprint,
  node,
  entries,
  live,
}: {
  blueprint: Blueprint | undefined;
  node: LayoutNode | undefined;
  /** Undefined while the dependencies cannot be read: no connection is claimed then. */
  entries: readonly BlueprintDependency[] | undefined;
  live: readonly Blueprint[];
}) {
  const functions = useFunctionsOf(blueprint?.id ?? null);
  if (!blueprint)
    return (
      <p className="p-4 text-center tx-sm text-fg3">
        Click a blueprint node to see its connections
      </p>
    );
  const nameOf = new Map(live.map((b) => [b.id, b.name]));
  const jump = (boxName: string, entry: BlueprintDependency) =>
    isCast(entry.fn_name)
      ? openBlueprintNamed(live, boxName)
      : void openFunctionNamed(live, boxName, entry.fn_name).catch(
          () => undefined,
        );

  return (
    <div className="flex flex-col gap-4 p-3">
      <div className="flex flex-col gap-1.5">
        <h2
          className="truncate font-mono tx-md font-semibold text-fg"
          title={blueprint.name}
        >
          <Isolated text={blueprint.name} />
        </h2>
        <span className="tx-sm text-fg2">
          {plural(blueprint.function_count, "function")}
        </span>
        {node && (
          <div className="flex gap-1.5 tx-xs">
            <span className="rounded bg-bg3 px-1.5 py-0.5 text-fg2">
              → {node.outCount} called
            </span>
            <span className="rounded bg-bg3 px-1.5 py-0.5 text-fg2">
              ← {node.inCount} callers
            </span>
          </div>
        )}
      </div>
      {entries && (
        <>
          <ConnectionBoxes
            title="Depends on"
            empty="No outgoing calls"
            arrow="→"
            groups={dependsOn(entries, blueprint.id)}
            onEntry={(g, e) => jump(g.name, e)}
          />
          <ConnectionBoxes
            title="Used by"
            empty="No incoming calls"
            arrow="←"
            groups={usedBy(entries, blueprint.name, nameOf)}
            onEntry={(g, e) => jump(g.name, e)}
          />
        </>
      )}
      {functions.length > 0 && (
        <section aria-label="Functions" className="flex flex-col gap-1">
          <h3 className="tx-xs font-semibold uppercase text-fg3">Functions</h3>
          <ul>
            {functions.map((fn) => (
              <li key={fn.id}>
                <button
                  type="button"
                  onClick={() => openFunction(blueprint.id, fn)}
                  className="flex w-full items-center justify-between rounded px-2 py-0.5 text-left font-mono tx-sm text-fg2 hover:bg-bg3 hover:text-fg"
                >
                  <Isolated text={fn.name} cut />
                  <span className="text-fg3">→</span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}
