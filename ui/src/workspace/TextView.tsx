import { useEffect, useMemo, useRef, useState } from "react";
import { FIND_MARK_CLASS, markMatches } from "./findMarks";
import { useCopied } from "../shared/useCopied";
import { Isolated } from "../shared/Isolated";

export interface TextViewProps {
  functionId: string;
  functionName: string;
  blueprintName: string | null;
  query: string | null;
}

/**
 * A function's text, loaded anew for every function; an answer that arrives after the user
 * moved on to another function is dropped.
 */
export function TextView({
  functionId,
  functionName,
  blueprintName,
  query,
  label,
  copyLabel,
  load,
  highlight,
}: TextViewProps & {
  label: string;
  copyLabel: string;
  load: (functionId: string, functionName: string) => Promise<string>;
  highlight: (text: string) => string;
}) {
  const [text, setText] = useState<string | null>(null);
  const [copied, copy] = useCopied();
  const body = useRef<HTMLPreElement>(null);

  useEffect(() => {
    let live = true;
    setText(null);
    load(functionId, functionName).then((t) => live && setText(t));
    return () => {
      live = false;
    };
  }, [functionId, functionName, load]);

  const html = useMemo(
    () => (text === null ? null : markMatches(highlight(text), query)),
    [text, query, highlight],
  );

  useEffect(() => {
    body.current
      ?.querySelector(`mark.${FIND_MARK_CLASS}`)
      ?.scrollIntoView({ behavior: "smooth", block: "center" });
  }, [html]);

  return (
    <section aria-label={label} className="flex h-full min-h-0 flex-col">
      <div className="flex h-8 shrink-0 items-center justify-between border-b border-border px-3 tx-sm">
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
        <button
          type="button"
          disabled={text === null}
          onClick={() => text !== null && copy(text)}
          className="rounded border border-border2 px-2 py-0.5 text-fg2 hover:bg-bg3 hover:text-fg"
        >
          {copied ? "✓ Copied" : copyLabel}
        </button>
      </div>
      {html === null ? (
        <div className="p-4 tx-sm text-fg3">Loading…</div>
      ) : (
        <pre
          ref={body}
          className="min-h-0 flex-1 overflow-auto p-4 font-mono tx-sm leading-relaxed whitespace-pre text-fg"
          dangerouslySetInnerHTML={{ __html: html }}
        />
      )}
    </section>
  );
}
