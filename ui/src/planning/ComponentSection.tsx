import { useState } from "react";
import type { Blueprint, BpFunction } from "../types/catalog";
import type { DesignComponent } from "../types/planning";
import { FindText } from "./findText";
import { LinkChips } from "./LinkChips";
import { ChevronRight, PlusIcon, TrashIcon } from "./planningIcons";
import { textDraftKey, useLoadedText } from "./useLoadedText";
import type { DraftOwner } from "./draftOwner";
import { useWrittenWhenLeft } from "../shared/unsavedText";
import { Isolated } from "../shared/Isolated";

export const COMPONENT_KIND_LABELS: {
  kind: string;
  label: string;
  badge: string;
}[] = [
  {
    kind: "variable",
    label: "Variable",
    badge: "bg-blue-500/15 text-blue-400",
  },
  {
    kind: "local_var",
    label: "Local Var",
    badge: "bg-cyan-500/15 text-cyan-400",
  },
  { kind: "macro", label: "Macro", badge: "bg-purple-500/15 text-purple-400" },
  {
    kind: "dispatcher",
    label: "Dispatcher",
    badge: "bg-orange-500/15 text-orange-400",
  },
  {
    kind: "custom_event",
    label: "Custom Event",
    badge: "bg-yellow-500/15 text-yellow-400",
  },
  { kind: "struct", label: "Struct", badge: "bg-teal-500/15 text-teal-400" },
  { kind: "enum", label: "Enum", badge: "bg-pink-500/15 text-pink-400" },
  {
    kind: "interface",
    label: "Interface",
    badge: "bg-indigo-500/15 text-indigo-400",
  },
];

/** The type line of a component: its type, then " = " and the default when there is one. */
function typeLine(component: DesignComponent): string {
  const type = component.type_info ?? "";
  const value = component.default_val ?? "";
  return value === "" ? type : `${type} = ${value}`;
}

export function ComponentSection({
  kind,
  components,
  blueprints,
  functions,
  onAdd,
  onDelete,
  onRename,
  draftOwner,
}: {
  kind: (typeof COMPONENT_KIND_LABELS)[number];
  components: DesignComponent[];
  blueprints: Blueprint[];
  functions: BpFunction[];
  onAdd: () => void;
  onDelete: (component: DesignComponent) => void;
  onRename: (component: DesignComponent, name: string) => Promise<boolean>;
  /** The design, whose deletion ends the drafts of the names. */
  draftOwner: DraftOwner;
}) {
  const [open, setOpen] = useState(components.length > 0);
  return (
    <section aria-label={kind.label} className="border-b border-border">
      <div className="flex items-center gap-2 px-2 hover:bg-bg2">
        <button
          type="button"
          aria-expanded={open}
          onClick={() => setOpen(!open)}
          className="flex flex-1 items-center gap-2 py-2 text-left"
        >
          <ChevronRight open={open} />
          <span
            className={`rounded px-1.5 py-0.5 tx-xs font-semibold uppercase ${kind.badge}`}
          >
            {kind.label}
          </span>
          <span className="tx-sm text-fg3">{components.length}</span>
        </button>
        <button
          type="button"
          aria-label={`Add ${kind.label}`}
          onClick={onAdd}
          className="rounded p-1 text-fg3 hover:bg-bg3 hover:text-fg"
        >
          <PlusIcon size={13} />
        </button>
      </div>
      {open && (
        <div className="flex flex-col gap-1 pb-2 pl-7">
          {components.length === 0 ? (
            <p className="py-1 tx-sm text-fg3 italic">{`No ${kind.label.toLowerCase()}s yet`}</p>
          ) : (
            components.map((c) => (
              <div
                key={c.id}
                className="group flex items-start gap-2 rounded-md p-1.5 hover:bg-bg2"
              >
                <div className="flex min-w-0 flex-1 flex-col gap-0.5">
                  <NameBox
                    component={c}
                    onRename={onRename}
                    draftOwner={draftOwner}
                  />
                  {typeLine(c) !== "" && (
                    <p className="px-1 font-mono tx-sm break-words text-fg2">
                      <Isolated text={typeLine(c)}>
                        <FindText text={typeLine(c)} />
                      </Isolated>
                    </p>
                  )}
                  {c.description && (
                    <p className="px-1 tx-sm break-words text-fg3">
                      <Isolated text={c.description}>
                        <FindText text={c.description} />
                      </Isolated>
                    </p>
                  )}
                  <LinkChips
                    blueprintId={c.blueprint_id}
                    functionId={c.function_id}
                    blueprints={blueprints}
                    functions={functions}
                  />
                </div>
                <button
                  type="button"
                  aria-label="Delete component"
                  onClick={() => onDelete(c)}
                  className="rounded p-1 text-fg3 opacity-0 group-hover:opacity-100 hover:text-red"
                >
                  <TrashIcon />
                </button>
              </div>
            ))
          )}
        </div>
      )}
    </section>
  );
}

/** A component's name box: written when left, only when it differs from what was loaded. */
function NameBox({
  component,
  onRename,
  draftOwner,
}: {
  component: DesignComponent;
  onRename: (component: DesignComponent, name: string) => Promise<boolean>;
  draftOwner: DraftOwner;
}) {
  const box = useLoadedText(
    component.name,
    textDraftKey("component", component.id),
    draftOwner,
  );
  const leave = useWrittenWhenLeft(box, (sent) =>
    onRename(component, sent).then((ok) => ok && box.stored(sent)),
  );
  return (
    <input
      aria-label="Component name"
      dir="auto"
      value={box.text}
      onChange={(e) => box.setText(e.target.value)}
      onBlur={leave}
      className="rounded border border-transparent bg-transparent px-1 font-mono tx-base text-fg outline-none focus:border-accent focus:bg-bg3"
    />
  );
}
