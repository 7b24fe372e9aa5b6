// Small drawings of the Project Snapshot: a progress bar, a status dot and a row of step squares.
import type { CSSProperties } from "react";
import { percent } from "./snapshot";

export function ProgressBar({
  value,
  total,
  color = "var(--color-accent)",
  height = 4,
}: {
  value: number;
  total: number;
  color?: string;
  height?: number;
}) {
  const pct = percent(value, total);
  return (
    <div
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={pct}
      className="w-full overflow-hidden rounded-full bg-bg3"
      style={{ height }}
    >
      <div
        className="h-full rounded-full"
        style={{ width: `${pct}%`, background: color }}
      />
    </div>
  );
}

export function StatusDot({ done, total }: { done: number; total: number }) {
  let style: CSSProperties;
  if (total === 0) style = { background: "var(--color-fg3)", opacity: 0.3 };
  else if (done === total)
    style = {
      background: "var(--color-green)",
      boxShadow: "0 0 4px var(--color-green)",
    };
  else if (done > 0)
    style = {
      background: "var(--color-accent)",
      boxShadow: "0 0 4px var(--color-accent)",
    };
  else style = { background: "var(--color-fg3)", opacity: 0.4 };
  return (
    <span
      aria-hidden="true"
      className="inline-block h-2 w-2 shrink-0 rounded-full"
      style={style}
    />
  );
}

export function StepDots({ done, total }: { done: number; total: number }) {
  return (
    <div
      className="flex flex-wrap gap-0.5"
      aria-label={`${done} of ${total} steps`}
    >
      {Array.from({ length: total }, (_, i) => (
        <span
          key={i}
          className="inline-block h-2 w-2"
          style={
            i < done
              ? { background: "var(--color-green)" }
              : { background: "var(--color-fg3)", opacity: 0.2 }
          }
        />
      ))}
    </div>
  );
}
