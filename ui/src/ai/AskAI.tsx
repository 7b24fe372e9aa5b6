// The "Ask AI" dialog of the sidebar's menus: a Blueprint's or function's context and a question,
// as one prompt for the clipboard or the chat.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { Blueprint, BpFunction } from "../types/catalog";
import { loadAskContext } from "./askAiContext";
import {
  buildAskPrompt,
  EMPTY_ASK_CONTEXT,
  liveFunctionsOf,
  type AskContext,
  type AskSwitches,
  type AskTarget,
} from "./askAiPrompt";
import { COPIED_MS, useCopied } from "../shared/useCopied";
import { copyText } from "./copyText";
import { CopyOrChat } from "./CopyOrChat";
import { useUnsavedField } from "../shared/unsavedText";
import { closeOnBackdrop } from "../shared/backdrop";

const FOCUS_DELAY_MS = 60;

function Pill({
  label,
  on,
  available,
  loading,
  toggle,
}: {
  label: string;
  on: boolean;
  available: boolean;
  loading: boolean;
  toggle: () => void;
}) {
  const lit = on && available && !loading;
  return (
    <button
      type="button"
      aria-pressed={lit}
      disabled={loading || !available}
      onClick={toggle}
      className={`rounded-full border px-2.5 py-0.5 tx-sm disabled:opacity-40 ${
        lit
          ? "border-accent bg-accent/15 text-accent"
          : "border-border2 text-fg2 hover:bg-bg3"
      }`}
    >
      {loading ? "…" : label}
    </button>
  );
}

export function AskAI({
  target,
  functions,
  blueprints,
  onClose,
}: {
  target: AskTarget;
  functions: BpFunction[];
  blueprints: Blueprint[];
  onClose: () => void;
}) {
  const [context, setContext] = useState<AskContext>(EMPTY_ASK_CONTEXT);
  const [loading, setLoading] = useState(true);
  const [switches, setSwitches] = useState<AskSwitches>({
    pseudocode: true,
    bgl: false,
    variables: true,
    designer: true,
  });
  const [question, setQuestion] = useState("");
  useUnsavedField({
    holdsText: () => question !== "",
    kept: () => ({ what: "Ask AI", text: question }),
  });
  const [copied, copy] = useCopied(COPIED_MS, copyText);
  const field = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    // A load for an earlier target that answers late must not fill this one's context.
    let live = true;
    let focusTimer = 0;
    setLoading(true);
    setContext(EMPTY_ASK_CONTEXT);
    loadAskContext(target).then((loaded) => {
      if (!live) return;
      setContext(loaded);
      setLoading(false);
      focusTimer = window.setTimeout(
        () => field.current?.focus(),
        FOCUS_DELAY_MS,
      );
    });
    return () => {
      live = false;
      window.clearTimeout(focusTimer);
    };
    // The target object is rebuilt by every menu choice; its id is what names it.
  }, [target.id]);

  const prompt = () =>
    buildAskPrompt(target, context, switches, question, functions, blueprints);
  const flip = (key: keyof AskSwitches) =>
    setSwitches((s) => ({ ...s, [key]: !s[key] }));
  const hasVariables = (context.variables?.length ?? 0) > 0;
  const isFunction = target.kind === "function";
  const bpName =
    blueprints.find((b) => b.id === target.blueprintId)?.name ??
    target.blueprintName ??
    "";
  const liveCount = liveFunctionsOf(target.id, functions).length;

  return createPortal(
    <div
      data-context-menu="true"
      onMouseDown={closeOnBackdrop(onClose)}
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Ask AI"
        className="flex max-h-[80vh] w-[520px] flex-col gap-3 overflow-auto rounded-lg border border-border2 bg-bg2 p-4 shadow-xl"
      >
        <div className="flex items-start justify-between">
          <div className="min-w-0">
            <h2 className="tx-lg font-semibold text-fg">Ask AI</h2>
            <p className="truncate tx-sm text-fg3">
              {isFunction ? `${bpName} / ${target.name}` : target.name}
            </p>
          </div>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="px-1 text-fg3 hover:text-fg"
          >
            ×
          </button>
        </div>
        <section className="flex flex-col gap-1.5">
          <h3 className="tx-xs font-semibold text-fg3 uppercase">
            {isFunction ? "Include context" : "Context"}
          </h3>
          {!isFunction && (
            <p className="tx-sm text-fg2">
              {`${liveCount} functions`}
              {hasVariables ? `, ${context.variables!.length} variables` : ""}
            </p>
          )}
          <div className="flex flex-wrap gap-1.5">
            {isFunction && (
              <>
                <Pill
                  label="Pseudocode"
                  on={switches.pseudocode}
                  available={context.pseudocode !== null}
                  loading={loading}
                  toggle={() => flip("pseudocode")}
                />
                <Pill
                  label="BGL"
                  on={switches.bgl}
                  available={context.bgl !== null}
                  loading={loading}
                  toggle={() => flip("bgl")}
                />
              </>
            )}
            {(isFunction || hasVariables) && (
              <Pill
                label="Variables"
                on={switches.variables}
                available={hasVariables}
                loading={loading}
                toggle={() => flip("variables")}
              />
            )}
            {(isFunction || context.widgetTree !== null) && (
              <Pill
                label="Designer"
                on={switches.designer}
                available={context.widgetTree !== null}
                loading={loading}
                toggle={() => flip("designer")}
              />
            )}
          </div>
        </section>
        <label className="flex flex-col gap-1.5">
          <span className="tx-xs font-semibold text-fg3 uppercase">
            Question
          </span>
          <textarea
            ref={field}
            rows={4}
            value={question}
            placeholder="What would you like to ask about this function?"
            onChange={(e) => setQuestion(e.target.value)}
            onKeyDown={(e) => {
              // The window's shortcuts must not see what is typed here.
              e.stopPropagation();
              if (e.key === "Escape") onClose();
            }}
            className="resize-none rounded-md border border-border2 bg-bg3 p-2 tx-base text-fg outline-none focus:border-accent"
          />
        </label>
        <CopyOrChat
          prompt={prompt}
          copied={copied}
          copy={copy}
          onSent={onClose}
        />
      </div>
    </div>,
    document.body,
  );
}
