// The sidebar's dialogs: New Function, New Group, Rename, Delete and Move.
import { useState, type KeyboardEvent } from "react";
import { useAppStore } from "../store";
import {
  createFunctionNamed,
  createGroupNamed,
  deleteTarget,
  renameTarget,
} from "./catalogActions";
import { moveFunctionTo } from "./catalogFlows";
import { moveTargets } from "./treeModel";
import {
  Dialog,
  DialogButton,
  DialogButtons,
  DialogError,
  inputClass,
} from "./Dialog";
import {
  useActionError,
  type DeleteTarget,
  type NamedTarget,
} from "./sidebarUi";
import { Isolated } from "../shared/Isolated";
import { useUnsavedField } from "../shared/unsavedText";

const KIND_TITLES = {
  project: "Project",
  group: "Group",
  blueprint: "Blueprint",
  function: "Function",
} as const;

export function NewFunctionDialog({
  blueprintId,
  onClose,
}: {
  blueprintId: string;
  onClose: () => void;
}) {
  const [name, setName] = useState("");
  useUnsavedField({
    holdsText: () => name !== "",
    kept: () => ({ what: "New Function", text: name }),
  });
  const { error, run } = useActionError();
  const create = () =>
    run(() => createFunctionNamed(blueprintId, name), onClose, name.trim());
  return (
    <Dialog title="New Function" onClose={onClose}>
      <input
        autoFocus
        aria-label="Function name"
        placeholder="Function name…"
        value={name}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") create();
        }}
        className={inputClass}
      />
      <DialogError text={error} />
      <DialogButtons>
        <DialogButton label="Cancel" onClick={onClose} />
        <DialogButton label="Create" kind="primary" onClick={create} />
      </DialogButtons>
    </Dialog>
  );
}

export function NewGroupDialog({ onClose }: { onClose: () => void }) {
  const [name, setName] = useState("");
  const [prefix, setPrefix] = useState("");
  useUnsavedField({
    holdsText: () => name !== "" || prefix !== "",
    kept: () => ({ what: "New Group", text: `${name}\n${prefix}` }),
  });
  const { error, run } = useActionError();
  const create = () =>
    run(() => createGroupNamed(name, prefix), onClose, name.trim());
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Enter") create();
    if (e.key === "Escape") onClose();
  };
  return (
    <Dialog title="New Group" onClose={onClose}>
      <label className="flex flex-col gap-1 tx-sm text-fg2">
        Group name
        <input
          autoFocus
          placeholder="e.g. Blueprints, Enumerations…"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={onKeyDown}
          className={inputClass}
        />
      </label>
      <label className="flex flex-col gap-1 tx-sm text-fg2">
        <span>
          Auto-assign prefix <span className="text-fg3">(optional)</span>
        </span>
        <input
          placeholder="e.g. BP_, E_, DA_…"
          value={prefix}
          onChange={(e) => setPrefix(e.target.value)}
          onKeyDown={onKeyDown}
          className={inputClass}
        />
        <span className="tx-xs text-fg3">
          Blueprints whose name starts with this prefix will be auto-assigned.
        </span>
      </label>
      <DialogError text={error} />
      <DialogButtons>
        <DialogButton label="Cancel" onClick={onClose} />
        <DialogButton label="Create" kind="primary" onClick={create} />
      </DialogButtons>
    </Dialog>
  );
}

export function RenameDialog({
  target,
  onClose,
}: {
  target: NamedTarget;
  onClose: () => void;
}) {
  const [name, setName] = useState(target.name);
  useUnsavedField({
    holdsText: () => name !== target.name,
    kept: () => ({ what: `Rename ${target.name}`, text: name }),
  });
  const { error, run } = useActionError();
  // The dialog stays open on a failure, with the typed name and what went wrong.
  const rename = () => {
    if (name.trim() === "") return;
    run(() => renameTarget(target, name), onClose, name.trim());
  };
  return (
    <Dialog title={`Rename ${KIND_TITLES[target.kind]}`} onClose={onClose}>
      <input
        autoFocus
        aria-label="New name"
        value={name}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") rename();
        }}
        className={inputClass}
      />
      <DialogError text={error} />
      <DialogButtons>
        <DialogButton label="Cancel" onClick={onClose} />
        <DialogButton label="Rename" kind="primary" onClick={rename} />
      </DialogButtons>
    </Dialog>
  );
}

const DELETE_EXTRAS: Record<DeleteTarget["kind"], string> = {
  project:
    " All blueprints, functions, designs, and cards inside will also be deleted.",
  blueprint: " All functions inside will also be deleted.",
  function: "",
};

export function DeleteDialog({
  target,
  onClose,
}: {
  target: DeleteTarget;
  onClose: () => void;
}) {
  const { error, run } = useActionError();
  const remove = () => run(() => deleteTarget(target), onClose);
  return (
    <Dialog title={`Delete ${KIND_TITLES[target.kind]}?`} onClose={onClose}>
      <p className="tx-base text-fg2">
        "<Isolated text={target.name} />" will be permanently deleted.
        {DELETE_EXTRAS[target.kind]}
      </p>
      <DialogError text={error} />
      <DialogButtons>
        <DialogButton label="Cancel" onClick={onClose} />
        <DialogButton label="Delete" kind="danger" onClick={remove} />
      </DialogButtons>
    </Dialog>
  );
}

export function MoveDialog({
  functionId,
  functionName,
  onClose,
}: {
  functionId: string;
  functionName: string;
  onClose: () => void;
}) {
  const blueprints = useAppStore((s) => s.blueprints);
  const currentId = useAppStore(
    (s) => s.functions.find((f) => f.id === functionId)?.blueprint_id,
  );
  const { error, run } = useActionError();
  const moveTo = (blueprintId: string) =>
    run(() => moveFunctionTo(functionId, blueprintId), onClose, functionName);
  return (
    <Dialog
      title={
        <>
          Move "<Isolated text={functionName} />" to…
        </>
      }
      onClose={onClose}
    >
      <div className="flex min-h-0 flex-col gap-0.5 overflow-y-auto">
        {moveTargets(blueprints).map((bp) => (
          <button
            key={bp.id}
            type="button"
            disabled={bp.id === currentId}
            onClick={() => moveTo(bp.id)}
            className="flex items-center justify-between gap-2 rounded px-2 py-1 text-left tx-base text-fg enabled:hover:bg-bg3 disabled:text-fg3"
          >
            <Isolated text={bp.name} cut />
            {bp.id === currentId && <span className="tx-xs">current</span>}
          </button>
        ))}
      </div>
      <DialogError text={error} />
      <DialogButtons>
        <DialogButton label="Cancel" onClick={onClose} />
      </DialogButtons>
    </Dialog>
  );
}
