import { useState } from "react";
import type { Blueprint, BpFunction } from "../types/catalog";
import type { DesignStep } from "../types/planning";
import { BUTTON, INPUT, Modal, ModalHeader, PRIMARY_BUTTON } from "./Modal";
import { Isolated } from "../shared/Isolated";

export function StepLinkDialog({
  step,
  blueprints,
  functions,
  onSave,
  onClose,
}: {
  step: DesignStep;
  blueprints: Blueprint[];
  functions: BpFunction[];
  onSave: (blueprintId: string | null, functionId: string | null) => void;
  onClose: () => void;
}) {
  const [blueprintId, setBlueprintId] = useState(step.blueprint_id ?? "");
  const [functionId, setFunctionId] = useState(step.function_id ?? "");
  const title = "Link to Blueprint / Function";
  return (
    <Modal label={title} width={380} onClose={onClose}>
      <ModalHeader title={title} onClose={onClose} />
      <p title={step.title} className="mb-3 truncate tx-base text-fg2">
        "<Isolated text={step.title} />"
      </p>
      <div className="flex flex-col gap-2">
        <label className="flex flex-col gap-1 tx-sm text-fg3">
          Blueprint
          <select
            value={blueprintId}
            onChange={(e) => {
              setBlueprintId(e.target.value);
              setFunctionId("");
            }}
            className={INPUT}
          >
            <option value="">— none —</option>
            {blueprints.map((b) => (
              <option key={b.id} value={b.id} dir="auto">
                {b.name}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1 tx-sm text-fg3">
          Function
          <select
            value={functionId}
            disabled={blueprintId === ""}
            onChange={(e) => setFunctionId(e.target.value)}
            className={`${INPUT} disabled:opacity-50`}
          >
            <option value="">— none —</option>
            {functions
              .filter((f) => f.blueprint_id === blueprintId)
              .map((f) => (
                <option key={f.id} value={f.id} dir="auto">
                  {f.name}
                </option>
              ))}
          </select>
        </label>
      </div>
      <div className="mt-4 flex items-center gap-2">
        {(step.blueprint_id || step.function_id) && (
          <button
            type="button"
            onClick={() => onSave(null, null)}
            className={`${BUTTON} text-red`}
          >
            Remove link
          </button>
        )}
        <span className="flex-1" />
        <button type="button" onClick={onClose} className={BUTTON}>
          Cancel
        </button>
        <button
          type="button"
          onClick={() => onSave(blueprintId || null, functionId || null)}
          className={PRIMARY_BUTTON}
        >
          Save
        </button>
      </div>
    </Modal>
  );
}
