import { useContext, useEffect, useState } from "react";
import type { Blueprint, BpFunction } from "../types/catalog";
import type { DesignStep } from "../types/planning";
import { EditBox } from "./EditBox";
import { FindQueryContext, FindText } from "./findText";
import { LongTextArea } from "./LongTextArea";
import { isLongText } from "./longText";
import { TextEditor } from "./TextEditor";
import { LinkChips } from "./LinkChips";
import {
  CheckIcon,
  ChevronRight,
  LinkIcon,
  PlusIcon,
  TrashIcon,
} from "./planningIcons";
import { StepLinkDialog } from "./StepLinkDialog";
import { textDraftKey, useLoadedText } from "./useLoadedText";
import type { DraftOwner } from "./draftOwner";
import { useWrittenWhenLeft } from "../shared/unsavedText";
import { Isolated } from "../shared/Isolated";

export interface StepActions {
  toggle: (step: DesignStep) => void;
  /** The writes answer true when they were stored. */
  setTitle: (step: DesignStep, title: string) => Promise<boolean>;
  /** Long texts are written over the text they were loaded with; the new base, or null. */
  setPseudocode: (
    step: DesignStep,
    text: string,
    base: string,
  ) => Promise<string | null>;
  setInstructions: (
    step: DesignStep,
    text: string,
    base: string,
  ) => Promise<string | null>;
  setLink: (
    step: DesignStep,
    blueprintId: string | null,
    functionId: string | null,
  ) => Promise<boolean>;
  addSubStep: (step: DesignStep) => void;
  remove: (step: DesignStep) => void;
}

const ROW_BUTTON = "rounded p-1 text-fg3 hover:bg-bg3 hover:text-fg";

// The height of a long text's box, edited or shown.
const LONG_HEIGHT = 320;

export function StepTreeItem({
  step,
  depth,
  tree,
  blueprints,
  functions,
  actions,
  pendingEditId,
  clearPendingEdit,
  draftOwner,
}: {
  step: DesignStep;
  depth: number;
  tree: Map<string, DesignStep[]>;
  blueprints: Blueprint[];
  functions: BpFunction[];
  actions: StepActions;
  pendingEditId: string | null;
  clearPendingEdit: () => void;
  /** The design, whose deletion ends the drafts of the step's texts. */
  draftOwner: DraftOwner;
}) {
  const children = tree.get(step.id) ?? [];
  const query = useContext(FindQueryContext);
  const [expanded, setExpanded] = useState(true);
  const [editingTitle, setEditingTitle] = useState<{ initial: string } | null>(
    null,
  );
  const [pseudoOpen, setPseudoOpen] = useState(false);
  const pseudocode = useLoadedText(
    step.pseudocode ?? "",
    textDraftKey("pseudocode", step.id),
    draftOwner,
  );
  const instructions = useLoadedText(
    step.instructions ?? "",
    textDraftKey("instructions", step.id),
    draftOwner,
  );
  const [instructionsOpen, setInstructionsOpen] = useState(
    instructions.text !== "",
  );
  const [editingInstructions, setEditingInstructions] = useState(false);
  const [linkOpen, setLinkOpen] = useState(false);

  useEffect(() => {
    if (pendingEditId !== step.id) return;
    setEditingTitle({ initial: "" });
    clearPendingEdit();
  }, [pendingEditId, step.id, clearPendingEdit]);

  const hasInstructions = instructions.text !== "";
  // Leaving a box writes its text only when it differs from what was loaded; a failed write
  // keeps the text in the box and shows why.
  const writer =
    (
      box: ReturnType<typeof useLoadedText>,
      write: StepActions["setPseudocode"],
    ) =>
    (text: string, base: string) =>
      write(step, text, base).then((next) => next !== null && box.stored(next));
  const leavePseudocode = useWrittenWhenLeft(
    pseudocode,
    writer(pseudocode, actions.setPseudocode),
  );
  const leaveInstructions = useWrittenWhenLeft(
    instructions,
    writer(instructions, actions.setInstructions),
  );
  const linked = step.blueprint_id !== null && step.blueprint_id !== "";

  return (
    <div
      role="treeitem"
      aria-label={step.title}
      dir="auto"
      aria-expanded={children.length > 0 ? expanded : undefined}
    >
      <div
        style={{ paddingLeft: 8 + 20 * depth }}
        className={`group flex items-start gap-2 rounded-md py-1.5 pr-2 hover:bg-bg2 ${
          step.completed ? "opacity-60" : ""
        }`}
      >
        {children.length > 0 ? (
          <button
            type="button"
            aria-label={expanded ? "Collapse sub-steps" : "Expand sub-steps"}
            onClick={() => setExpanded(!expanded)}
            className="mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center text-fg3 hover:text-fg"
          >
            <ChevronRight open={expanded} />
          </button>
        ) : (
          <span className="h-4 w-4 shrink-0" />
        )}
        <button
          type="button"
          role="checkbox"
          aria-checked={step.completed}
          aria-label={`Done: ${step.title}`}
          onClick={() => actions.toggle(step)}
          className={`mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center rounded border ${
            step.completed
              ? "border-accent bg-accent text-bg"
              : "border-border2 hover:border-accent"
          }`}
        >
          {step.completed && <CheckIcon size={11} />}
        </button>
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          {editingTitle ? (
            <EditBox
              initial={editingTitle.initial}
              label="Step title"
              className="w-full rounded border border-accent bg-bg3 px-1.5 py-0.5 tx-md text-fg outline-none"
              onCommit={(text) => {
                setEditingTitle(null);
                const title = text.trim();
                // A title that was not stored comes back in its box.
                if (title !== "" && title !== step.title)
                  void actions
                    .setTitle(step, title)
                    .then((ok) => ok || setEditingTitle({ initial: text }));
              }}
              onCancel={() => setEditingTitle(null)}
            />
          ) : (
            <span
              onDoubleClick={() => setEditingTitle({ initial: step.title })}
              className={`tx-md break-words text-fg ${step.completed ? "line-through" : ""}`}
            >
              <Isolated text={step.title}>
                <FindText text={step.title} />
              </Isolated>
            </span>
          )}
          <LinkChips
            blueprintId={step.blueprint_id}
            functionId={step.function_id}
            blueprints={blueprints}
            functions={functions}
          />
          <div className="flex gap-3 tx-sm">
            <button
              type="button"
              onClick={() => {
                setInstructionsOpen(!instructionsOpen);
                setEditingInstructions(false);
              }}
              className={`flex items-center gap-1 ${hasInstructions ? "text-amber-400" : "text-fg3 hover:text-fg2"}`}
            >
              {`${instructionsOpen ? "▼" : "▶"} instructions`}
              {hasInstructions && (
                <span className="h-1.5 w-1.5 rounded-full bg-amber-400" />
              )}
            </button>
            <button
              type="button"
              onClick={() => setPseudoOpen(!pseudoOpen)}
              className="text-fg3 hover:text-fg2"
            >
              {`${pseudoOpen ? "▼" : "▶"} pseudocode`}
            </button>
          </div>
          {instructionsOpen && (
            <div className="rounded-md border border-amber-400/40 bg-amber-400/5 p-2">
              {editingInstructions ? (
                <LongTextArea
                  autoFocus
                  aria-label="Instructions"
                  spellCheck={false}
                  minHeight={80}
                  longHeight={LONG_HEIGHT}
                  placeholder="What the user needs to do in UE5 editor…"
                  value={instructions.text}
                  onChange={instructions.setText}
                  blurOnEscape
                  onBlur={() => {
                    setEditingInstructions(false);
                    leaveInstructions();
                  }}
                  className="w-full resize-none bg-transparent tx-base text-fg outline-none placeholder:text-fg3"
                />
              ) : (
                <div
                  onClick={() => setEditingInstructions(true)}
                  className="cursor-text"
                >
                  {hasInstructions && isLongText(instructions.text) ? (
                    <TextEditor
                      dir="auto"
                      text={instructions.text}
                      query={query}
                      height={LONG_HEIGHT}
                      className="tx-base text-fg2"
                    />
                  ) : hasInstructions ? (
                    <p className="tx-base break-words whitespace-pre-wrap text-fg2">
                      <Isolated text={instructions.text}>
                        <FindText text={instructions.text} />
                      </Isolated>
                    </p>
                  ) : (
                    <p className="tx-base text-fg3 italic">
                      Click to add instructions…
                    </p>
                  )}
                  <p className="mt-1 tx-xs text-fg3">click to edit</p>
                </div>
              )}
            </div>
          )}
          {pseudoOpen && (
            <LongTextArea
              aria-label="Pseudocode"
              spellCheck={false}
              minHeight={60}
              longHeight={LONG_HEIGHT}
              placeholder="// pseudocode or logic for this step…"
              value={pseudocode.text}
              onChange={pseudocode.setText}
              onBlur={leavePseudocode}
              className="w-full resize-none rounded-md border border-border2 bg-bg3 p-2 font-mono tx-sm text-fg outline-none placeholder:text-fg3 focus-within:border-accent"
            />
          )}
        </div>
        <div className="flex shrink-0 items-center gap-0.5">
          <button
            type="button"
            title="Link to Blueprint/Function"
            onClick={() => setLinkOpen(true)}
            className={`${ROW_BUTTON} ${linked ? "text-accent" : "opacity-0 group-hover:opacity-100"}`}
          >
            <LinkIcon />
          </button>
          <button
            type="button"
            title="Add sub-step"
            onClick={() => actions.addSubStep(step)}
            className={`${ROW_BUTTON} opacity-0 group-hover:opacity-100`}
          >
            <PlusIcon size={13} />
          </button>
          <button
            type="button"
            title="Delete step"
            onClick={() => actions.remove(step)}
            className={`${ROW_BUTTON} opacity-0 group-hover:opacity-100 hover:text-red`}
          >
            <TrashIcon />
          </button>
        </div>
      </div>
      {linkOpen && (
        <StepLinkDialog
          step={step}
          blueprints={blueprints}
          functions={functions}
          onSave={(bp, fn) =>
            void actions
              .setLink(step, bp, fn)
              .then((ok) => ok && setLinkOpen(false))
          }
          onClose={() => setLinkOpen(false)}
        />
      )}
      {expanded && children.length > 0 && (
        <div role="group">
          {children.map((child) => (
            <StepTreeItem
              key={child.id}
              step={child}
              depth={depth + 1}
              tree={tree}
              blueprints={blueprints}
              functions={functions}
              actions={actions}
              pendingEditId={pendingEditId}
              clearPendingEdit={clearPendingEdit}
              draftOwner={draftOwner}
            />
          ))}
        </div>
      )}
    </div>
  );
}
