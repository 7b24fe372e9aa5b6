import type { DesignStep } from "../types/planning";

/** Children by parent id, in list order; top-level steps (no parent, or an empty one) under "". */
export function childrenByParent(
  steps: DesignStep[],
): Map<string, DesignStep[]> {
  const map = new Map<string, DesignStep[]>();
  for (const step of steps) {
    const parent = step.parent_id ?? "";
    const list = map.get(parent);
    if (list) list.push(step);
    else map.set(parent, [step]);
  }
  return map;
}

/** Whole percent, halves up; 0 for an empty total. */
export function percent(done: number, total: number): number {
  return total > 0 ? Math.round((done / total) * 100) : 0;
}

export function stepProgress(steps: DesignStep[]) {
  const done = steps.filter((s) => s.completed).length;
  return { done, total: steps.length, percent: percent(done, steps.length) };
}
