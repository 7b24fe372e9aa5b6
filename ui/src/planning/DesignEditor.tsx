import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  createDesignComponent,
  createDesignStep,
  deleteDesignComponent,
  deleteDesignStep,
  getDesignFull,
  updateDesign,
  updateDesignComponent,
  updateDesignStep,
} from "../api";
import type { Blueprint, BpFunction } from "../types/catalog";
import type { DesignFull, DesignStep } from "../types/planning";
import { COMPONENT_KIND_LABELS, ComponentSection } from "./ComponentSection";
import { FindQueryContext } from "./findText";
import { BackIcon, PlusIcon } from "./planningIcons";
import { childrenByParent, stepProgress } from "./stepTree";
import { StepTreeItem, type StepActions } from "./StepTreeItem";

function StepProgressBar({ steps }: { steps: DesignStep[] }) {
  const { done, total, percent } = stepProgress(steps);
  return (
    <div className="flex items-center gap-2">
      <div
        role="progressbar"
        aria-label="Step progress"
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
        className="h-1.5 w-48 overflow-hidden rounded-full bg-bg4"
      >
        <div
          className="h-full rounded-full bg-accent"
          style={{ width: `${percent}%` }}
        />
      </div>
      <span className="tx-xs text-fg3">
        {done}/{total}
      </span>
    </div>
  );
}

/** Runs a command; on success reloads. A failure only reaches the console. */
function thenReload(command: Promise<unknown>, reload: () => Promise<void>) {
  return command.then(reload).catch(console.error);
}

export function DesignEditor({
  designId,
  blueprints,
  functions,
  onBack,
  searchQuery,
}: {
  designId: string;
  blueprints: Blueprint[];
  functions: BpFunction[];
  onBack: () => void;
  searchQuery?: string;
}) {
  const [full, setFull] = useState<DesignFull | null>(null);
  const [tab, setTab] = useState<"steps" | "components">("steps");
  const [pendingEditId, setPendingEditId] = useState<string | null>(null);
  const current = useRef(designId);
  current.current = designId;

  const load = useCallback(async () => {
    const id = current.current;
    try {
      const answer = await getDesignFull(id);
      if (current.current === id) setFull(answer);
    } catch {
      // The previous content, or "Loading…", stays.
    }
  }, []);

  useEffect(() => {
    void load();
  }, [designId, load]);

  const tree = useMemo(() => childrenByParent(full?.steps ?? []), [full]);
  const clearPendingEdit = useCallback(() => setPendingEditId(null), []);

  const addStep = useCallback(
    (parentId?: string) => {
      if (!full) return;
      createDesignStep({
        design_id: designId,
        ...(parentId && { parent_id: parentId }),
        title: "New step",
      })
        .then((step) => {
          setPendingEditId(step.id);
          return load();
        })
        .catch(console.error);
    },
    [full, designId, load],
  );

  const actions: StepActions = useMemo(
    () => ({
      toggle: (step) =>
        void thenReload(
          updateDesignStep(step.id, { completed: !step.completed }),
          load,
        ),
      setTitle: (step, title) =>
        void thenReload(updateDesignStep(step.id, { title }), load),
      setPseudocode: (step, pseudocode) =>
        void updateDesignStep(step.id, { pseudocode }).catch(console.error),
      setInstructions: (step, instructions) =>
        void updateDesignStep(step.id, { instructions }).catch(console.error),
      setLink: (step, blueprint_id, function_id) =>
        updateDesignStep(step.id, { blueprint_id, function_id }).then(load),
      addSubStep: (step) => addStep(step.id),
      remove: (step) => void thenReload(deleteDesignStep(step.id), load),
    }),
    [load, addStep],
  );

  if (!full)
    return (
      <div className="flex h-full items-center justify-center tx-md text-fg3">
        Loading…
      </div>
    );

  const { design, components, steps } = full;
  const topSteps = tree.get("") ?? [];

  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="flex shrink-0 flex-col gap-2 border-b border-border px-4 py-3">
        <button
          type="button"
          onClick={onBack}
          className="flex w-fit items-center gap-1 tx-sm text-fg3 hover:text-fg"
        >
          <BackIcon />
          All Designs
        </button>
        <h2 className="text-[15px] font-semibold break-words text-fg">
          {design.title}
        </h2>
        <StepProgressBar steps={steps} />
      </header>
      <div className="shrink-0 px-4 pt-3">
        <label
          className="mb-1 block tx-xs font-semibold tracking-wider text-fg3 uppercase"
          htmlFor="design-overview"
        >
          Overview
        </label>
        <textarea
          key={design.id}
          id="design-overview"
          rows={2}
          defaultValue={design.overview ?? ""}
          placeholder="Describe what this feature/system does…"
          onBlur={(e) =>
            void updateDesign(designId, { overview: e.target.value }).catch(
              console.error,
            )
          }
          className="min-h-14 w-full resize-y rounded-md border border-border2 bg-bg3 px-2 py-1.5 tx-base text-fg outline-none placeholder:text-fg3 focus:border-accent"
        />
      </div>
      <div
        role="tablist"
        aria-label="Design parts"
        className="flex shrink-0 gap-4 border-b border-border px-4"
      >
        {(
          [
            ["steps", `Steps (${steps.length})`],
            ["components", `Components (${components.length})`],
          ] as const
        ).map(([value, label]) => (
          <button
            key={value}
            type="button"
            role="tab"
            aria-selected={tab === value}
            onClick={() => setTab(value)}
            className={`border-b-2 py-2 tx-base ${
              tab === value
                ? "border-accent text-accent"
                : "border-transparent text-fg2 hover:text-fg"
            }`}
          >
            {label}
          </button>
        ))}
      </div>
      <FindQueryContext.Provider value={searchQuery ?? ""}>
        <div className="min-h-0 flex-1 overflow-y-auto px-2 pt-2 pb-24">
          {tab === "steps" ? (
            <div role="tree" aria-label="Steps">
              {topSteps.length === 0 && (
                <p className="px-2 py-3 tx-base text-fg3">
                  No steps yet. Add the first implementation step.
                </p>
              )}
              {topSteps.map((step) => (
                <StepTreeItem
                  key={step.id}
                  step={step}
                  depth={0}
                  tree={tree}
                  blueprints={blueprints}
                  functions={functions}
                  actions={actions}
                  pendingEditId={pendingEditId}
                  clearPendingEdit={clearPendingEdit}
                />
              ))}
              <button
                type="button"
                onClick={() => addStep()}
                className="mt-2 ml-2 flex items-center gap-1.5 rounded-md px-2 py-1 tx-base text-fg3 hover:bg-bg2 hover:text-fg"
              >
                <PlusIcon size={13} />
                Add step
              </button>
            </div>
          ) : (
            COMPONENT_KIND_LABELS.map((kind) => (
              <ComponentSection
                key={kind.kind}
                kind={kind}
                components={components.filter((c) => c.kind === kind.kind)}
                blueprints={blueprints}
                functions={functions}
                onAdd={() =>
                  void thenReload(
                    createDesignComponent({
                      design_id: designId,
                      kind: kind.kind,
                      name: "NewName",
                    }),
                    load,
                  )
                }
                onDelete={(c) =>
                  void thenReload(deleteDesignComponent(c.id), load)
                }
                onRename={(c, name) =>
                  void updateDesignComponent(c.id, { name }).catch(
                    console.error,
                  )
                }
              />
            ))
          )}
        </div>
      </FindQueryContext.Provider>
    </div>
  );
}
