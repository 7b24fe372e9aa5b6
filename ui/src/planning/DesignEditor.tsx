import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  createDesignComponent,
  createDesignStep,
  deleteDesignComponent,
  deleteDesignStep,
  updateDesignComponent,
  updateDesignStep,
} from "../api";
import type { Blueprint, BpFunction } from "../types/catalog";
import { handOnTypedText, useAppStore } from "../store";
import type { DesignFull, DesignStep } from "../types/planning";
import { COMPONENT_KIND_LABELS, ComponentSection } from "./ComponentSection";
import { LongTextArea } from "./LongTextArea";
import { useFailureToast } from "../shared/failure";
import { FindQueryContext } from "./findText";
import { BackIcon, PlusIcon } from "./planningIcons";
import { childrenByParent, stepProgress } from "./stepTree";
import { readOffThread } from "./offThread";
import { saveDesignText } from "./designTextSave";
import type { TextSave } from "./textSave";
import { StepTreeItem, type StepActions } from "./StepTreeItem";
import { textDraftKey, useLoadedText } from "./useLoadedText";
import type { DraftOwner } from "./draftOwner";
import { useWrittenWhenLeft } from "../shared/unsavedText";
import { Isolated } from "../shared/Isolated";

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

/** The overview box: written when left, only when its text differs from what was loaded. */
function OverviewBox({
  draftOwner,
  loaded,
  onSave,
}: {
  /** The design shown. */
  draftOwner: DraftOwner;
  loaded: string;
  onSave: (text: string, base: string) => Promise<string | null>;
}) {
  const box = useLoadedText(
    loaded,
    textDraftKey("overview", draftOwner.id),
    draftOwner,
  );
  const leave = useWrittenWhenLeft(box, (sent, base) =>
    onSave(sent, base).then((next) => next !== null && box.stored(next)),
  );
  return (
    <LongTextArea
      id="design-overview"
      dir="auto"
      spellCheck={false}
      rows={2}
      value={box.text}
      placeholder="Describe what this feature/system does…"
      onChange={box.setText}
      onBlur={leave}
      className="min-h-14 w-full resize-y rounded-md border border-border2 bg-bg3 px-2 py-1.5 tx-base text-fg outline-none placeholder:text-fg3 focus-within:border-accent"
      longHeight={240}
    />
  );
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
  const failed = useFailureToast();
  // The listed record follows renames made in the sidebar or the list.
  const listed = useAppStore((s) => s.designs.find((d) => d.id === designId));

  const load = useCallback(async () => {
    const id = current.current;
    try {
      const answer = await readOffThread<DesignFull>("get_design_full", { id });
      if (current.current !== id) return;
      // Keys not handed on yet count as typed: the loaded texts go only where nothing was.
      handOnTypedText();
      setFull(answer);
    } catch {
      // The previous content, or "Loading…", stays.
    }
  }, []);

  useEffect(() => {
    void load();
  }, [designId, load]);
  // The page come back to shows what other pages stored meanwhile.
  useEffect(() => {
    const onFocus = () => void load();
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [load]);

  /**
   * Writes a long text over the one it was loaded with, joined with a change made elsewhere
   * where they do not meet. The box's new base: the text stored, or on a refusal the other
   * text, so leaving the box again replaces it knowingly; null when nothing was stored.
   */
  const saveText = useCallback(
    async (action: string, job: TextSave): Promise<string | null> => {
      const written = await saveDesignText(action, job, failed);
      if (written === null || written === "gone") return null;
      // A text joined with another change comes back through a load.
      if (written.joined) await load();
      return written.base;
    },
    [load, failed],
  );

  const tree = useMemo(() => childrenByParent(full?.steps ?? []), [full]);
  const clearPendingEdit = useCallback(() => setPendingEditId(null), []);

  /** Runs a command and reloads after it; a failure is shown. True when it succeeded. */
  const run = useCallback(
    (action: string, command: Promise<unknown>, reload = true) =>
      command.then(
        async () => {
          if (reload) await load();
          return true;
        },
        (err: unknown) => {
          failed({ action })(err);
          return false;
        },
      ),
    [load, failed],
  );

  const addStep = useCallback(
    (parentId?: string) => {
      if (!full) return;
      void run(
        "Could not add the step",
        createDesignStep({
          design_id: designId,
          ...(parentId && { parent_id: parentId }),
          title: "New step",
        }).then((step) => setPendingEditId(step.id)),
      );
    },
    [full, designId, run],
  );

  const actions: StepActions = useMemo(
    () => ({
      toggle: (step) =>
        void run(
          "Could not save the step",
          updateDesignStep(step.id, { completed: !step.completed }),
        ),
      setTitle: (step, title) =>
        run("Could not save the step", updateDesignStep(step.id, { title })),
      setPseudocode: (step, text, base) =>
        saveText("Could not save the pseudocode", {
          field: "pseudocode",
          id: step.id,
          ownerId: designId,
          base,
          text,
        }),
      setInstructions: (step, text, base) =>
        saveText("Could not save the instructions", {
          field: "instructions",
          id: step.id,
          ownerId: designId,
          base,
          text,
        }),
      setLink: (step, blueprint_id, function_id) =>
        run(
          "Could not save the link",
          updateDesignStep(step.id, { blueprint_id, function_id }),
        ),
      addSubStep: (step) => addStep(step.id),
      remove: (step) =>
        void run("Could not delete the step", deleteDesignStep(step.id)),
    }),
    [run, addStep, saveText, designId],
  );

  // Bound to the design the box shows: a box replaced by another design's writes to its own.
  const saveOverview = (id: string) => (text: string, base: string) =>
    saveText("Could not save the overview", {
      field: "overview",
      id,
      ownerId: id,
      base,
      text,
    });

  // The listed record holds the overview already: it shows while the steps are read.
  const design = full?.design ?? listed;
  if (!design)
    return (
      <div className="flex h-full items-center justify-center tx-md text-fg3">
        Loading…
      </div>
    );

  const topSteps = tree.get("") ?? [];
  const draftOwner: DraftOwner = {
    list: "designs",
    projectId: design.project_id,
    id: design.id,
  };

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
          <Isolated text={listed?.title ?? design.title} />
        </h2>
        {full && <StepProgressBar steps={full.steps} />}
      </header>
      <div className="shrink-0 px-4 pt-3">
        <label
          className="mb-1 block tx-xs font-semibold tracking-wider text-fg3 uppercase"
          htmlFor="design-overview"
        >
          Overview
        </label>
        <OverviewBox
          key={design.id}
          draftOwner={draftOwner}
          loaded={design.overview ?? ""}
          onSave={saveOverview(design.id)}
        />
      </div>
      {full ? (
        <>
          <div
            role="tablist"
            aria-label="Design parts"
            className="flex shrink-0 gap-4 border-b border-border px-4"
          >
            {(
              [
                ["steps", `Steps (${full.steps.length})`],
                ["components", `Components (${full.components.length})`],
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
                      draftOwner={draftOwner}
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
                    components={full.components.filter(
                      (c) => c.kind === kind.kind,
                    )}
                    blueprints={blueprints}
                    functions={functions}
                    onAdd={() =>
                      void run(
                        "Could not add the component",
                        createDesignComponent({
                          design_id: designId,
                          kind: kind.kind,
                          name: "NewName",
                        }),
                      )
                    }
                    onDelete={(c) =>
                      void run(
                        "Could not delete the component",
                        deleteDesignComponent(c.id),
                      )
                    }
                    onRename={(c, name) =>
                      run(
                        "Could not rename the component",
                        updateDesignComponent(c.id, { name }),
                        false,
                      )
                    }
                    draftOwner={draftOwner}
                  />
                ))
              )}
            </div>
          </FindQueryContext.Provider>
        </>
      ) : (
        <p className="px-4 py-3 tx-base text-fg3">Loading…</p>
      )}
    </div>
  );
}
