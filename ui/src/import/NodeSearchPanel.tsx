import { useEffect, useRef, useState } from "react";
import { useCopied } from "../shared/useCopied";
import {
  DIM_TEXT_CLASS,
  NODE_TYPE_TEXT_CLASSES,
  PIN_TYPE_TEXT_CLASSES,
  dataInputs,
  dataOutputs,
  nodeTypeCode,
  signatureBglSnippet,
  type SignatureResult,
} from "./signatures";
import { useSignatureSearch } from "./useSignatureSearch";

const COPIED_MS = 1500;

const nodeTypeClass = (code: string) =>
  NODE_TYPE_TEXT_CLASSES[code] ?? DIM_TEXT_CLASS;
const pinTypeClass = (type: string) =>
  PIN_TYPE_TEXT_CLASSES[type] ?? DIM_TEXT_CLASS;

function PinRow({
  arrow,
  name,
  type,
}: {
  arrow: string;
  name: string;
  type: string;
}) {
  return (
    <li className="flex gap-2 font-mono">
      <span className="text-fg3">{arrow}</span>
      <span className="text-fg">{name}</span>
      <span className={pinTypeClass(type)}>{type}</span>
    </li>
  );
}

function SignatureDetail({ result }: { result: SignatureResult }) {
  const [copied, copy] = useCopied(COPIED_MS);
  const inputs = dataInputs(result);
  const outputs = dataOutputs(result);
  const impure = !result.is_pure;
  const code = nodeTypeCode(result);
  const snippet = signatureBglSnippet(result);
  return (
    <section
      aria-label="Signature"
      className="flex min-w-0 flex-1 flex-col gap-2 overflow-auto p-3"
    >
      <div className="flex items-center gap-2">
        <span className="truncate font-medium text-fg">{result.func_name}</span>
        <span className={`font-mono ${nodeTypeClass(code)}`}>{code}</span>
        {result.is_pure && (
          <span className="rounded bg-bg4 px-1 tx-xs text-fg2">pure</span>
        )}
      </div>
      {inputs.length + outputs.length > 0 && (
        <>
          <h3 className="tx-xs text-fg2 uppercase">Pins</h3>
          <ul className="flex flex-col gap-0.5">
            {impure && <PinRow arrow="→" name="execute" type="exec" />}
            {inputs.map((p, i) => (
              <PinRow
                key={`in${i}`}
                arrow="→"
                name={p.name}
                type={p.pin_type}
              />
            ))}
            {impure && <PinRow arrow="←" name="then" type="exec" />}
            {outputs.map((p, i) => (
              <PinRow
                key={`out${i}`}
                arrow="←"
                name={p.name}
                type={p.pin_type}
              />
            ))}
          </ul>
        </>
      )}
      <h3 className="tx-xs text-fg2 uppercase">BGL Snippet</h3>
      <pre
        aria-label="BGL Snippet"
        className="overflow-auto rounded bg-bg p-2 font-mono tx-xs text-fg"
      >
        {snippet}
      </pre>
      <button
        type="button"
        onClick={() => copy(snippet)}
        className="self-start rounded border border-border2 px-3 py-1 text-fg2 hover:text-fg"
      >
        {copied ? "✓ Copied!" : "Copy BGL"}
      </button>
    </section>
  );
}

/** Searches the node signatures the plug-in has sent and gives one as a BGL snippet. */
export function NodeSearchPanel() {
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState<string | null>(null);
  const { results, searching, indexed } = useSignatureSearch(query);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);

  const chosen = results.find((r) => r.func_name === selected) ?? null;
  const empty = indexed === 0 && !searching;

  return (
    <div className="flex h-full min-h-0 flex-col tx-sm">
      <div className="flex items-center gap-2 border-b border-border p-2">
        <span className="font-medium text-fg">Node Search</span>
        {indexed > 0 && (
          <span className="tx-xs text-fg2">{indexed} indexed</span>
        )}
        <input
          ref={field}
          aria-label="Search node name"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          placeholder="Search node name…"
          className="ml-auto w-64 rounded border border-border2 bg-bg3 px-2 py-1 text-fg"
        />
      </div>
      {empty ? (
        <div className="p-4 text-fg2">
          <p>No signatures indexed yet.</p>
          <p>Import a Blueprint from UE5 to populate the library.</p>
        </div>
      ) : (
        <div className="flex min-h-0 flex-1">
          <ul
            aria-label="Signatures"
            className="w-[260px] shrink-0 overflow-auto border-r border-border"
          >
            {searching && <li className="p-2 text-fg2">Searching…</li>}
            {!searching && results.length === 0 && query !== "" && (
              <li className="p-2 text-fg2">No results</li>
            )}
            {results.map((r, i) => {
              const code = nodeTypeCode(r);
              return (
                <li key={`${i}-${r.func_name}`}>
                  <button
                    type="button"
                    aria-pressed={r.func_name === selected}
                    onClick={() =>
                      setSelected(r.func_name === selected ? null : r.func_name)
                    }
                    className={`flex w-full gap-2 px-2 py-1 text-left hover:bg-bg3 ${
                      r.func_name === selected ? "bg-bg4" : ""
                    }`}
                  >
                    <span className={`font-mono ${nodeTypeClass(code)}`}>
                      {code}
                    </span>
                    <span className="truncate text-fg">{r.func_name}</span>
                  </button>
                </li>
              );
            })}
          </ul>
          {chosen ? (
            <SignatureDetail key={chosen.func_name} result={chosen} />
          ) : (
            <p className="p-4 text-fg2">Select a node to inspect</p>
          )}
        </div>
      )}
    </div>
  );
}
