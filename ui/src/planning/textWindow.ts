// The browser lays out a text box's whole text on opening and on every key: 500,000 lines cost
// seconds each time. A long text is edited through a window instead: the box holds only the
// blocks of lines in view (an exact slice of the text), and the space of the rest is estimated
// from its line count and lengths.

/** A run of whole lines (or a piece of one very long line): [start, end) of the text. */
export interface TextBlock {
  start: number;
  end: number;
  /** Estimated rows when wrapped at the box's width. */
  rows: number;
}

const BLOCK_LINES = 100;
const BLOCK_CHARS = 4000;

/** Texts this long or longer are edited through a window. */
export const WINDOWED_CHARS = 100_000;
export const WINDOWED_LINES = 5_000;

export function needsWindow(text: string): boolean {
  if (text.length >= WINDOWED_CHARS) return true;
  let lines = 0;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1))
    if (++lines >= WINDOWED_LINES) return true;
  return false;
}

const rowsOf = (chars: number, perRow: number) =>
  Math.max(1, Math.ceil(chars / perRow));

/** The text cut into blocks of at most 100 lines and about 4,000 characters. */
export function textBlocks(text: string, charsPerRow: number): TextBlock[] {
  const perRow = Math.max(1, charsPerRow);
  const blocks: TextBlock[] = [];
  let start = 0;
  while (start < text.length) {
    let at = start;
    let rows = 0;
    let lines = 0;
    while (
      at < text.length &&
      lines < BLOCK_LINES &&
      at - start < BLOCK_CHARS
    ) {
      const nl = text.indexOf("\n", at);
      let end = nl < 0 ? text.length : nl + 1;
      if (end - start > BLOCK_CHARS) {
        // A very long line goes in pieces; a piece never ends inside a surrogate pair.
        end = Math.max(at + 1, start + BLOCK_CHARS);
        const last = text.charCodeAt(end - 1);
        if (last >= 0xd800 && last <= 0xdbff && end < text.length) end += 1;
        rows += rowsOf(end - at, perRow);
        at = end;
        break;
      }
      rows += rowsOf(end - at - (nl < 0 ? 0 : 1), perRow);
      lines += 1;
      at = end;
    }
    blocks.push({ start, end: at, rows });
    start = at;
  }
  return blocks;
}

export interface TextWindow {
  start: number;
  end: number;
  rowsBefore: number;
  rowsAfter: number;
}

/** The window of the blocks from `first` to `last`, counting the rows on either side. */
function windowOf(
  blocks: TextBlock[],
  first: number,
  last: number,
): TextWindow {
  const sum = (from: number, to: number) => {
    let rows = 0;
    for (let i = from; i < to; i++) rows += blocks[i].rows;
    return rows;
  };
  return {
    start: blocks[first].start,
    end: blocks[last].end,
    rowsBefore: sum(0, first),
    rowsAfter: sum(last + 1, blocks.length),
  };
}

/**
 * The window that shows the rows from `firstRow` for `viewRows`, with twice as many rows on each
 * side, so a scroll of less than a screen, or a caret a screen away from its edges, needs no new
 * window.
 */
export function windowAt(
  blocks: TextBlock[],
  firstRow: number,
  viewRows: number,
): TextWindow {
  if (blocks.length === 0) return NO_WINDOW;
  const from = Math.max(0, firstRow - 2 * viewRows);
  const to = firstRow + 3 * viewRows;
  let row = 0;
  let first = -1;
  let last = blocks.length - 1;
  for (let i = 0; i < blocks.length; i++) {
    const next = row + blocks[i].rows;
    if (first < 0 && next > from) first = i;
    if (next >= to) {
      last = i;
      break;
    }
    row = next;
  }
  if (first < 0) first = blocks.length - 1;
  return windowOf(blocks, first, Math.max(first, last));
}

export const NO_WINDOW: TextWindow = {
  start: 0,
  end: 0,
  rowsBefore: 0,
  rowsAfter: 0,
};

/** The index of the block that holds the offset (the last block for the text's end). */
function blockAt(blocks: TextBlock[], offset: number): number {
  let lo = 0;
  let hi = blocks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offset < blocks[mid].end) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

/**
 * The window around the moving end of a selection that also holds the whole selection, so a
 * selection reaching past the window's edge is kept when the window moves.
 */
export function windowOver(
  blocks: TextBlock[],
  from: number,
  to: number,
  focus: number,
  viewRows: number,
): TextWindow {
  const around = windowAround(blocks, focus, viewRows);
  if (blocks.length === 0) return around;
  const first = Math.min(blockAt(blocks, around.start), blockAt(blocks, from));
  const last = Math.max(
    blockAt(blocks, Math.max(around.start, around.end - 1)),
    blockAt(blocks, to),
  );
  return windowOf(blocks, first, last);
}

/**
 * The window around a text offset (the caret), in the same shape. The offset's row within its
 * block is taken in proportion to its place there: a caret at a block's end has its screens of
 * rows after it too.
 */
export function windowAround(
  blocks: TextBlock[],
  offset: number,
  viewRows: number,
): TextWindow {
  let row = 0;
  for (const block of blocks) {
    if (offset < block.end) {
      const share = (offset - block.start) / (block.end - block.start);
      row += Math.floor(block.rows * Math.max(0, share));
      break;
    }
    row += block.rows;
  }
  return windowAt(
    blocks,
    Math.max(0, row - Math.floor(viewRows / 2)),
    viewRows,
  );
}

/** The estimated rows of `slice` from `from` to `to`, counted up to `limit`. */
function rowsIn(
  slice: string,
  from: number,
  to: number,
  charsPerRow: number,
  limit: number,
): number {
  let rows = 0;
  for (let at = from; at < to && rows < limit;) {
    const nl = slice.indexOf("\n", at);
    const end = nl < 0 || nl >= to ? to : nl;
    rows += rowsOf(end - at, charsPerRow);
    at = end + 1;
  }
  return rows;
}

/**
 * Whether an offset in the window's text `slice` lies fewer than `rows` estimated rows from an
 * edge of the window that is not an end of the whole text: a key there could reach past it.
 */
export function nearEdge(
  slice: string,
  offset: number,
  edges: { start: boolean; end: boolean },
  charsPerRow: number,
  rows: number,
): boolean {
  const perRow = Math.max(1, charsPerRow);
  return (
    (edges.start && rowsIn(slice, 0, offset, perRow, rows) < rows) ||
    (edges.end && rowsIn(slice, offset, slice.length, perRow, rows) < rows)
  );
}

const FIRST_LETTER = /\p{L}/u;
const RIGHT_TO_LEFT = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]/;

/** The direction a box of `dir="auto"` takes from its text's first letter; null without one. */
export function textDirection(text: string): "ltr" | "rtl" | null {
  const at = text.search(FIRST_LETTER);
  if (at < 0) return null;
  return RIGHT_TO_LEFT.test(text[at]) ? "rtl" : "ltr";
}
