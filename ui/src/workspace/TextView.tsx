import {
  type ReactNode,
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import {
  findIndex,
  firstMatch,
  holds,
  markMatches,
  needleOf,
} from "./findMarks";
import { useCopied } from "../shared/useCopied";
import { Isolated } from "../shared/Isolated";
import { VirtualRows } from "../shared/VirtualRows";

export interface TextViewProps {
  functionId: string;
  functionName: string;
  blueprintName: string | null;
  query: string | null;
  /** The open find box, drawn in the header beside the copy button. */
  findBox?: ReactNode;
}

const LINE_CLASS = "font-mono tx-sm leading-relaxed whitespace-pre";

/** Height of one line and width of one character in the view's monospaced type. */
function useLineMetrics() {
  const probe = useRef<HTMLSpanElement>(null);
  const [metrics, setMetrics] = useState({ height: 0, char: 0 });
  useLayoutEffect(() => {
    const el = probe.current;
    if (!el) return;
    const measure = () => {
      const box = el.getBoundingClientRect();
      setMetrics({ height: box.height, char: box.width / 10 });
    };
    measure();
    // The type size follows the interface density, which can change while the view is open.
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const probeElement = (
    <span
      ref={probe}
      aria-hidden
      className={`${LINE_CLASS} pointer-events-none invisible absolute`}
    >
      0000000000
    </span>
  );
  return { metrics, probeElement };
}

// A line whose HTML is unchanged is left alone: a keystroke in the find box sets again only the
// lines whose marks change.
const TextLine = memo(function TextLine({
  html,
  height,
}: {
  html: string;
  height: number;
}) {
  return (
    <div
      className={LINE_CLASS}
      style={{ height }}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
});

/**
 * A function's text, loaded anew for every function; an answer that arrives after the user
 * moved on to another function is dropped. Only the lines in sight are drawn, each coloured and
 * marked as it comes into sight, so a text of a few thousand nodes answers a keystroke at once.
 */
export function TextView({
  functionId,
  functionName,
  blueprintName,
  query,
  findBox,
  label,
  copyLabel,
  load,
  highlight,
}: TextViewProps & {
  label: string;
  copyLabel: string;
  load: (functionId: string, functionName: string) => Promise<string>;
  /** Colours a text line by line: the HTML of a line is that of the line alone. */
  highlight: (text: string) => string;
}) {
  const [text, setText] = useState<string | null>(null);
  const [copied, copy] = useCopied();
  const scroller = useRef<HTMLDivElement>(null);
  const { metrics, probeElement } = useLineMetrics();

  useEffect(() => {
    let live = true;
    setText(null);
    load(functionId, functionName).then((t) => live && setText(t));
    return () => {
      live = false;
    };
  }, [functionId, functionName, load]);

  const index = useMemo(() => (text === null ? null : findIndex(text)), [text]);
  // Each line is coloured once, when it first comes into sight.
  const coloured = useMemo(() => new Map<number, string>(), [index, highlight]);
  const widest = useMemo(
    () => index?.lines.reduce((most, l) => Math.max(most, l.length), 0) ?? 0,
    [index],
  );

  // The first match is brought to the middle of the view, as far as the view scrolls: smoothly
  // from where it is in sight, at once from out of sight, where a smooth scroll over thousands of
  // lines would show the match and its mark only a second or more after the keystroke.
  useEffect(() => {
    const el = scroller.current;
    const match = index && firstMatch(index, query);
    if (!el || !match || metrics.height === 0) return;
    const style = getComputedStyle(el);
    const padTop = parseFloat(style.paddingTop) || 0;
    const padLeft = parseFloat(style.paddingLeft) || 0;
    const top =
      padTop +
      match.line * metrics.height -
      (el.clientHeight - metrics.height) / 2;
    const from = padLeft + match.column * metrics.char;
    const to = from + match.length * metrics.char;
    let left = el.scrollLeft;
    if (from < left) left = from;
    else if (to > left + el.clientWidth) left = to - el.clientWidth;
    const lineTop = padTop + match.line * metrics.height;
    const inSight =
      lineTop >= el.scrollTop &&
      lineTop + metrics.height <= el.scrollTop + el.clientHeight;
    el.scrollTo({
      top: Math.max(0, top),
      left,
      behavior: inSight ? "smooth" : "auto",
    });
  }, [index, query, metrics]);

  // Each line but the last keeps its line feed, so the text read or selected from the view is
  // the text itself; a line feed that ends a line draws nothing.
  const needle = useMemo(() => (query ? needleOf(query) : null), [query]);
  const renderLine = (i: number) => {
    const { lines, starts, folded } = index!;
    let html = coloured.get(i);
    if (html === undefined) {
      html = highlight(lines[i]);
      coloured.set(i, html);
    }
    // Only a line that holds the query is searched for marks.
    const line = folded.slice(starts[i], starts[i] + lines[i].length);
    if (needle && holds(needle, line)) html = markMatches(html, query);
    const end = i < lines.length - 1 ? "\n" : "";
    return <TextLine key={i} html={html + end} height={metrics.height} />;
  };

  return (
    <section
      aria-label={label}
      className="relative flex h-full min-h-0 flex-col"
    >
      {probeElement}
      <div className="flex h-9 shrink-0 items-center gap-2 border-b border-border px-3 tx-sm">
        <span
          className="min-w-0 truncate text-fg2"
          title={
            blueprintName ? `${blueprintName} / ${functionName}` : functionName
          }
        >
          {blueprintName && (
            <>
              <Isolated text={blueprintName} />
              {" / "}
            </>
          )}
          <Isolated text={functionName} />
        </span>
        <span className="flex-1" />
        {findBox}
        <button
          type="button"
          disabled={text === null}
          onClick={() => text !== null && copy(text)}
          className="shrink-0 rounded border border-border2 px-2 py-0.5 text-fg2 hover:bg-bg3 hover:text-fg"
        >
          {copied ? "✓ Copied" : copyLabel}
        </button>
      </div>
      {index === null || metrics.height === 0 ? (
        <div className="p-4 tx-sm text-fg3">Loading…</div>
      ) : (
        <VirtualRows
          label={`${label} text`}
          count={index.lines.length}
          rowHeight={metrics.height}
          renderRow={renderLine}
          rowsWidth={`${widest * metrics.char}px`}
          scrollerRef={scroller}
          className="p-4 text-fg"
        />
      )}
    </section>
  );
}
