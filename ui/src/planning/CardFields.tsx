import { useAppStore } from "../store";
import type { CardKind } from "../types/planning";
import { CARD_KINDS } from "./cardFilters";
import { CARD_KIND_STYLES, type CardForm } from "./cardStyles";
import { INPUT } from "./Modal";
import { CARD_KIND_ICONS } from "./planningIcons";

export function KindButtons({
  value,
  onChange,
}: {
  value: CardKind;
  onChange: (kind: CardKind) => void;
}) {
  return (
    <div role="group" aria-label="Kind" className="flex flex-wrap gap-1.5">
      {CARD_KINDS.map((kind) => {
        const { label, color } = CARD_KIND_STYLES[kind];
        const Icon = CARD_KIND_ICONS[kind];
        const chosen = kind === value;
        return (
          <button
            key={kind}
            type="button"
            aria-pressed={chosen}
            onClick={() => onChange(kind)}
            style={
              chosen
                ? { color, borderColor: color, background: `${color}22` }
                : undefined
            }
            className="flex flex-1 items-center justify-center gap-1.5 rounded-md border border-border2 px-2 py-1.5 tx-sm whitespace-nowrap text-fg2 hover:text-fg"
          >
            <Icon />
            {label}
          </button>
        );
      })}
    </div>
  );
}

/** The Blueprint select and the function select of the chosen Blueprint (not archived ones). */
export function LinkSelects({
  form,
  onChange,
}: {
  form: Pick<CardForm, "blueprint_id" | "function_id">;
  onChange: (link: { blueprint_id: string; function_id: string }) => void;
}) {
  const blueprints = useAppStore((s) => s.blueprints);
  const functions = useAppStore((s) => s.functions);
  return (
    <div className="flex flex-wrap gap-2">
      <select
        aria-label="Blueprint"
        value={form.blueprint_id}
        onChange={(e) =>
          onChange({ blueprint_id: e.target.value, function_id: "" })
        }
        className={`${INPUT} min-w-0 flex-1 basis-36`}
      >
        <option value="">No blueprint</option>
        {blueprints
          .filter((b) => !b.archived)
          .map((b) => (
            <option key={b.id} value={b.id} dir="auto">
              {b.name}
            </option>
          ))}
      </select>
      <select
        aria-label="Function"
        value={form.function_id}
        disabled={form.blueprint_id === ""}
        onChange={(e) =>
          onChange({
            blueprint_id: form.blueprint_id,
            function_id: e.target.value,
          })
        }
        className={`${INPUT} min-w-0 flex-1 basis-36 disabled:opacity-50`}
      >
        <option value="">No function</option>
        {functions
          .filter((f) => f.blueprint_id === form.blueprint_id && !f.archived)
          .map((f) => (
            <option key={f.id} value={f.id} dir="auto">
              {f.name}
            </option>
          ))}
      </select>
    </div>
  );
}
