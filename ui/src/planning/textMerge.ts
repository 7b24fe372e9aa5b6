// Two changes made to one text since a common version are joined when they touch different
// places of it; a change is taken as the one run that differs between the versions.

interface Change {
  /** The run of the common version that was replaced: [start, end). */
  start: number;
  end: number;
  inserted: string;
}

function changeOf(base: string, next: string): Change {
  const shortest = Math.min(base.length, next.length);
  let head = 0;
  while (head < shortest && base.charCodeAt(head) === next.charCodeAt(head))
    head++;
  let tail = 0;
  while (
    tail < shortest - head &&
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
