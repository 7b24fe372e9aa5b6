import { useMemo } from "react";
import { cppChunkStarts, highlightCpp } from "./highlightCpp";
import { LazyBlock } from "./LazyBlock";
import "./cpp.css";

const LINES_PER_CHUNK = 200;
// One line of the code font at the viewer's size, for the height of a chunk not drawn yet.
const LINE_HEIGHT = 18;

// A final line feed ends the last line; it starts no line of its own.
function lineCount(text: string): number {
  let n = text.endsWith("\n") ? 0 : 1;
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) n++;
  return n;
}

/**
 * Highlighted C++ in a preformatted block. A long text is cut into chunks of lines that are
 * highlighted and drawn only while they are near the visible part of the scrolling box.
 */
export function CodeBlock({
  text,
  wrap,
  className = "",
}: {
  text: string;
  wrap: boolean;
  className?: string;
}) {
  const chunks = useMemo(() => {
    const starts = cppChunkStarts(text, LINES_PER_CHUNK);
    return starts.map((start, i) => text.slice(start, starts[i + 1]));
  }, [text]);
  const look = `m-0 font-mono tx-sm leading-[18px] text-fg ${
    wrap ? "whitespace-pre-wrap break-words" : "whitespace-pre"
  } ${className}`;

  if (chunks.length === 1)
    return (
      <pre
        className={look}
        dangerouslySetInnerHTML={{ __html: highlightCpp(text) }}
      />
    );
  return (
    <pre className={look}>
      {chunks.map((chunk, i) => (
        <LazyBlock
          key={i}
          release
          estimatedHeight={lineCount(chunk) * LINE_HEIGHT}
        >
          {() => (
            <div dangerouslySetInnerHTML={{ __html: highlightCpp(chunk) }} />
          )}
        </LazyBlock>
      ))}
    </pre>
  );
}
