// Two changes made to one text since a common version are joined when they touch different
// places of it; a change is taken as the one run that differs between the versions.

/** One run of a common version replaced: what a text differs from that version by. */
export interface Change {
  /** The run of the common version that was replaced: [start, end). */
  start: number;
  end: number;
  inserted: string;
}

// Runs of at least this many characters are compared as strings, which the engine does far faster
// than one character at a time; an equal run doubles the next one, so a 13 MB text takes a few
// dozen comparisons instead of thousands, on the page's thread before a save.
const RUN = 4096;

/** How many characters, up to `room`, `same` finds equal in runs: the last few are left over. */
function sameRuns(
  room: number,
  same: (from: number, to: number) => boolean,
): number {
  let equal = 0;
  for (let run = RUN; run >= RUN;)
    if (equal + run <= room && same(equal, equal + run)) {
      equal += run;
      run *= 2;
    } else run /= 2;
  return equal;
}

/** The change that turns `base` into `next`, as the one run between their equal ends. */
export function changeOf(base: string, next: string): Change {
  const shortest = Math.min(base.length, next.length);
  let head = sameRuns(
    shortest,
    (from, to) => base.slice(from, to) === next.slice(from, to),
  );
  while (head < shortest && base.charCodeAt(head) === next.charCodeAt(head))
    head++;
  const room = shortest - head;
  let tail = sameRuns(
    room,
    (from, to) =>
      base.slice(base.length - to, base.length - from) ===
      next.slice(next.length - to, next.length - from),
  );
  while (
    tail < room &&
    base.charCodeAt(base.length - 1 - tail) ===
      next.charCodeAt(next.length - 1 - tail)
  )
    tail++;
  return {
    start: head,
    end: base.length - tail,
    inserted: next.slice(head, next.length - tail),
  };
}

export const applyChange = (base: string, change: Change) =>
  base.slice(0, change.start) + change.inserted + base.slice(change.end);

/**
 * The text holding both changes, or null when they overlap or meet (then neither side can be
 * kept without losing the other's).
 */
export function mergeTexts(
  base: string,
  mine: string,
  theirs: string,
): string | null {
  if (theirs === base || theirs === mine) return mine;
  if (mine === base) return theirs;
  const a = changeOf(base, mine);
  const b = changeOf(base, theirs);
  const [first, second] = a.start <= b.start ? [a, b] : [b, a];
  if (first.end >= second.start) return null;
  return (
    base.slice(0, first.start) +
    first.inserted +
    base.slice(first.end, second.start) +
    second.inserted +
    base.slice(second.end)
  );
}
