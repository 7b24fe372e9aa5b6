// The tree's own state for the life of the page: which Blueprints are open (and, per project,
// which were open last time), which groups are folded, and the filter text. Loads that run
// outside React (restore, events, dialogs) change it too, so it lives in one small observable
// object that the view reads with useSyncExternalStore.

export interface TreeSnapshot {
  expanded: ReadonlySet<string>;
  collapsedGroups: ReadonlySet<string>;
  filter: string;
}

export class TreeState {
  private snap: TreeSnapshot = {
    expanded: new Set(),
    collapsedGroups: new Set(),
    filter: "",
  };
  private readonly memory = new Map<string, ReadonlySet<string>>();
  private readonly listeners = new Set<() => void>();

  snapshot = (): TreeSnapshot => this.snap;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(change: Partial<TreeSnapshot>): void {
    this.snap = { ...this.snap, ...change };
    for (const listener of this.listeners) listener();
  }

  isExpanded(id: string): boolean {
    return this.snap.expanded.has(id);
  }

  /** Opens Blueprints; with a project id they are also remembered for that project. */
  expand(ids: Iterable<string>, projectId: string | null = null): void {
    const next = new Set(this.snap.expanded);
    for (const id of ids) next.add(id);
    if (projectId !== null) {
      const remembered = new Set(this.memory.get(projectId));
      for (const id of ids) remembered.add(id);
      this.memory.set(projectId, remembered);
    }
    this.update({ expanded: next });
  }

  /** Opens or closes one Blueprint, here and in the project's memory; true when it opened. */
  toggle(id: string, projectId: string | null): boolean {
    const next = new Set(this.snap.expanded);
    const opened = !next.delete(id);
    if (opened) next.add(id);
    if (projectId !== null) this.memory.set(projectId, new Set(next));
    this.update({ expanded: next });
    return opened;
  }

  collapseAll(projectId: string | null): void {
    if (projectId !== null) this.memory.set(projectId, new Set());
    this.update({ expanded: new Set() });
  }

  /**
   * The open set of a project being activated: its memory cut to the Blueprints that still
   * exist, or, the first time, every Blueprint of the list.
   */
  enterProject(projectId: string, blueprintIds: readonly string[]): string[] {
    const remembered = this.memory.get(projectId);
    const existing = new Set(blueprintIds);
    // In the set's own order: the functions are loaded in that order.
    const ordered = remembered
      ? [...remembered].filter((id) => existing.has(id))
      : [...blueprintIds];
    this.memory.set(projectId, new Set(ordered));
    this.update({ expanded: new Set(ordered) });
    return ordered;
  }

  toggleGroup(id: string): void {
    const next = new Set(this.snap.collapsedGroups);
    if (!next.delete(id)) next.add(id);
    this.update({ collapsedGroups: next });
  }

  setCollapsedGroups(ids: Iterable<string>): void {
    this.update({ collapsedGroups: new Set(ids) });
  }

  setFilter(text: string): void {
    this.update({ filter: text });
  }
}
