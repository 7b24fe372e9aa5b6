// Where the two sides of a branch meet again, over a graph's execution wires.
//
// The meeting node is the first node that a breadth-first walk from side b reaches and that
// side a can reach. Deciding "a can reach it" by collecting everything after a costs the rest of
// the graph at every branch. Instead the nodes are ranked once so that every wire leads to an
// equal or higher rank (the nodes of a cycle share one): a node is then out of a's reach as soon
// as a's walk, taken lowest rank first, has passed every node up to that node's rank, and a
// branch costs about the nodes between it and its meeting node.

export class MeetingFinder {
  private readonly index = new Map<string, number>();
  private readonly ids: string[] = [];
  private readonly next: number[][];
  private readonly rank: number[];

  /** `successors`: the ids that the execution wires of a node lead to; unknown ids are ignored. */
  constructor(
    ids: Iterable<string>,
    successors: (id: string) => readonly string[],
  ) {
    for (const id of ids) {
      if (this.index.has(id)) continue;
      this.index.set(id, this.ids.length);
      this.ids.push(id);
    }
    this.next = this.ids.map((id) => this.known(successors(id)));
    this.rank = this.ranks();
  }

  /** The first node reached breadth-first from `b` that can also be reached from `a`. */
  meeting(a: readonly string[], b: readonly string[]): string | undefined {
    const rank = this.rank;
    const reached = new Set<number>();
    const pending = new RankHeap(rank);
    let highest = -1;
    const reach = (v: number) => {
      if (reached.has(v)) return;
      reached.add(v);
      pending.push(v);
      highest = Math.max(highest, rank[v]);
    };
    this.known(a).forEach(reach);
    const reaches = (v: number) => {
      while (
        !reached.has(v) &&
        pending.size > 0 &&
        rank[pending.peek()] <= rank[v]
      )
        for (const w of this.next[pending.pop()]) reach(w);
      return reached.has(v);
    };

    const queue = this.known(b);
    const seen = new Set<number>();
    for (let head = 0; head < queue.length; head++) {
      const v = queue[head];
      if (seen.has(v)) continue;
      seen.add(v);
      if (reaches(v)) return this.ids[v];
      // Once a's walk has ended, nothing ranked above its highest node can be met.
      const settled = pending.size === 0;
      for (const w of this.next[v])
        if (!seen.has(w) && !(settled && rank[w] > highest)) queue.push(w);
    }
    return undefined;
  }

  private known(ids: readonly string[]): number[] {
    const known: number[] = [];
    for (const id of ids) {
      const v = this.index.get(id);
      if (v !== undefined) known.push(v);
    }
    return known;
  }

  /** Each node's rank: the longest path to it, with each cycle made one node. */
  private ranks(): number[] {
    const components = stronglyConnected(this.next);
    const componentOf: number[] = [];
    components.forEach((members, c) => {
      for (const v of members) componentOf[v] = c;
    });
    // Components come out with those that a component leads to before it.
    const componentRank = components.map(() => 0);
    for (let c = components.length - 1; c >= 0; c--)
      for (const v of components[c])
        for (const w of this.next[v]) {
          const d = componentOf[w];
          if (d !== c)
            componentRank[d] = Math.max(componentRank[d], componentRank[c] + 1);
        }
    return componentOf.map((c) => componentRank[c]);
  }
}

/**
 * Tarjan's strongly connected components with its own stack in place of recursion; each
 * component comes out after every component it leads to.
 */
function stronglyConnected(next: number[][]): number[][] {
  const order: number[] = next.map(() => -1);
  const low: number[] = next.map(() => 0);
  const onStack: boolean[] = next.map(() => false);
  const stack: number[] = [];
  const components: number[][] = [];
  let counter = 0;
  const open = (v: number) => {
    order[v] = low[v] = counter++;
    stack.push(v);
    onStack[v] = true;
  };
  for (let root = 0; root < next.length; root++) {
    if (order[root] >= 0) continue;
    open(root);
    const frames: { v: number; edge: number }[] = [{ v: root, edge: 0 }];
    while (frames.length > 0) {
      const frame = frames[frames.length - 1];
      const { v } = frame;
      if (frame.edge < next[v].length) {
        const w = next[v][frame.edge++];
        if (order[w] < 0) {
          open(w);
          frames.push({ v: w, edge: 0 });
        } else if (onStack[w]) low[v] = Math.min(low[v], order[w]);
        continue;
      }
      frames.pop();
      if (frames.length > 0) {
        const parent = frames[frames.length - 1].v;
        low[parent] = Math.min(low[parent], low[v]);
      }
      if (low[v] !== order[v]) continue;
      const members: number[] = [];
      for (let w = -1; w !== v;) {
        w = stack.pop()!;
        onStack[w] = false;
        members.push(w);
      }
      components.push(members);
    }
  }
  return components;
}

/** A binary min-heap of node indices by rank. */
class RankHeap {
  private readonly items: number[] = [];

  constructor(private readonly rank: readonly number[]) {}

  get size(): number {
    return this.items.length;
  }

  peek(): number {
    return this.items[0];
  }

  push(v: number): void {
    const items = this.items;
    let i = items.length;
    items.push(v);
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (this.rank[items[parent]] <= this.rank[v]) break;
      items[i] = items[parent];
      i = parent;
    }
    items[i] = v;
  }

  pop(): number {
    const items = this.items;
    const top = items[0];
    const last = items.pop()!;
    if (items.length === 0) return top;
    let i = 0;
    for (;;) {
      let child = 2 * i + 1;
      if (child >= items.length) break;
      if (
        child + 1 < items.length &&
        this.rank[items[child + 1]] < this.rank[items[child]]
      )
        child++;
      if (this.rank[items[child]] >= this.rank[last]) break;
      items[i] = items[child];
      i = child;
    }
    items[i] = last;
    return top;
  }
}
