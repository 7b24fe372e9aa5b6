// Loads overlap (start-up restore, project activation, events, Refresh, moves): an answer may
// land only when no request for the same list began after it, so an older answer never
// replaces a newer one on screen.

export class RequestGate {
  private seq = 0;
  private readonly last = new Map<string, number>();

  /** Starts a request for `key` and returns its ticket. */
  begin(key: string): number {
    this.seq += 1;
    this.last.set(key, this.seq);
    return this.seq;
  }

  /** True when no request for `key` began after `ticket`. */
  isLatest(key: string, ticket: number): boolean {
    return (this.last.get(key) ?? 0) <= ticket;
  }

  /** The ticket of the newest request for `key`, 0 when none began. */
  latest(key: string): number {
    return this.last.get(key) ?? 0;
  }
}
