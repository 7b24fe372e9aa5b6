// Building blocks of the settings tabs.
import type { ReactNode } from "react";

export function SectionHeading({ children }: { children: ReactNode }) {
  return (
    <h3 className="mt-5 mb-1 tx-xs font-semibold tracking-wider text-fg3 uppercase">
      {children}
    </h3>
  );
}

export function SettingRow({
  label,
  description,
  children,
}: {
  label: string;
  description?: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className="flex items-center justify-between gap-4 border-b border-border py-3 last:border-b-0">
      <div className="min-w-0">
        <div className="tx-base text-fg">{label}</div>
        {description && <div className="tx-sm text-fg3">{description}</div>}
      </div>
      <div className="flex shrink-0 items-center gap-2">{children}</div>
    </div>
  );
}

export function Switch({
  label,
  on,
  onToggle,
}: {
  label: string;
  on: boolean;
  onToggle: () => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-label={label}
      aria-checked={on}
      onClick={onToggle}
      className={`relative h-5 w-9 rounded-full transition-colors ${on ? "bg-accent" : "bg-bg4"}`}
    >
      <span
        className="absolute top-0.5 h-4 w-4 rounded-full bg-white transition-[left]"
        style={{ left: on ? 18 : 2 }}
      />
    </button>
  );
}

/** A setting row whose control is a row of choices named like the setting. */
export function SegmentedSetting<T extends string>({
  label,
  description,
  options,
  value,
  onChange,
}: {
  label: string;
  description?: string;
  options: { value: T; label: string }[];
  value: T;
  onChange: (value: T) => void;
}) {
  return (
    <SettingRow label={label} description={description}>
      <div
        role="radiogroup"
        aria-label={label}
        className="flex overflow-hidden rounded-md border border-border2"
      >
        {options.map((o) => (
          <button
            key={o.value}
            type="button"
            role="radio"
            aria-checked={o.value === value}
            onClick={() => onChange(o.value)}
            className={`px-2.5 py-1 tx-sm ${
              o.value === value
                ? "bg-accent font-semibold text-bg"
                : "bg-bg3 text-fg2 hover:text-fg"
            }`}
          >
            {o.label}
          </button>
        ))}
      </div>
    </SettingRow>
  );
}

export function ActionButton({
  children,
  onClick,
  disabled = false,
  danger = false,
  title,
}: {
  children: ReactNode;
  onClick: () => void;
  disabled?: boolean;
  danger?: boolean;
  title?: string;
}) {
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      disabled={disabled}
      className={`w-full rounded-md border px-3 py-2 tx-base font-medium disabled:cursor-not-allowed disabled:opacity-50 ${
        danger
          ? "border-red/40 bg-red/10 text-red enabled:hover:bg-red/20"
          : "border-border2 bg-bg3 text-fg enabled:hover:bg-bg4"
      }`}
    >
      {children}
    </button>
  );
}

export const inputClass =
  "rounded-md border border-border2 bg-bg3 px-2 py-1 tx-base text-fg outline-none focus:border-accent";
