import { useState } from "react";
import { ArrowIcon } from "../shared/icons";
import type { CppMethod } from "../types/cpp";
import { CodeBlock } from "./CodeBlock";
import { Isolated } from "../shared/Isolated";

const label = "mb-1 tx-xs font-semibold tracking-wide text-fg3 uppercase";

/** One method: a card that opens on its body when it has one, else its signature, always open. */
export function CppMethodCard({ m }: { m: CppMethod }) {
  const [expanded, setExpanded] = useState(false);

  if (!m.body)
    return (
      <article
        aria-label={m.name}
        className="rounded-md border border-border bg-bg2 px-3 py-2"
      >
        <div className="mb-1 flex items-center gap-2">
          <span className="h-2 w-2 shrink-0 rounded-full bg-fg3" />
          <Isolated
            text={m.name}
            cut
            className="tx-base font-semibold text-fg"
          />
        </div>
        <CodeBlock text={m.signature} wrap />
      </article>
    );

  return (
    <article
      aria-label={m.name}
      className="rounded-md border border-border bg-bg2"
    >
      <button
        type="button"
        aria-expanded={expanded}
        onClick={() => setExpanded((open) => !open)}
        className="flex w-full items-center gap-2 px-3 py-2 text-left hover:bg-bg3"
      >
        <span className="h-2 w-2 shrink-0 rounded-full bg-accent shadow-[0_0_6px_var(--color-accent)]" />
        <Isolated
          text={m.name}
          cut
          className="flex-1 tx-base font-semibold text-fg"
        />
        <span
          className={`text-fg3 transition-transform ${expanded ? "rotate-90" : ""}`}
        >
          <ArrowIcon open={false} />
        </span>
      </button>
      {expanded && (
        <div className="border-t border-border px-3 py-2">
          <div className={label}>Signature</div>
          <CodeBlock text={m.signature} wrap className="mb-3" />
          <div className={label}>Implementation</div>
          <div className="max-h-[18rem] overflow-auto">
            <CodeBlock text={m.body} wrap={false} />
          </div>
        </div>
      )}
    </article>
  );
}
