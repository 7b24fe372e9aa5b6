// The growing text of a pseudocode generator, with the limits that keep odd graphs cheap.

// Walks nest one level per branch; deeper than this they stop, so the call stack stays small.
const MAX_LEVEL = 200;

export class PseudoLines {
  readonly lines: string[] = [];
  /** Set when a limit cut the walk short; the generator then says so in its text. */
  truncated = false;
  private steps: number;

  /** `steps`: how many statements the walks may visit in all. */
  constructor(steps = Number.POSITIVE_INFINITY) {
    this.steps = steps;
  }

  push(level: number, text: string): void {
    this.lines.push("  ".repeat(level) + text);
  }

  /** Takes one step of the walk budget; false once it is spent. */
  step(): boolean {
    if (this.steps <= 0) {
      this.truncated = true;
      return false;
    }
    this.steps--;
    return true;
  }

  /** Whether a walk at this level may go on. */
  allows(level: number): boolean {
    if (level <= MAX_LEVEL) return true;
    this.truncated = true;
    return false;
  }
}
