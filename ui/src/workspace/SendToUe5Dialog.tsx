import { useEffect, useRef, useState, type RefObject } from "react";
import { sendFunctionToUe5 } from "../api";
import type { SendResult } from "../types/plugin";
import { storedPluginPort } from "./pluginPort";
import { useUnsavedField } from "../shared/unsavedText";
import { closeOnBackdrop } from "../shared/backdrop";

type Outcome = { ok: true } | { ok: false; error: string };

interface Shown {
  outcome: Outcome;
  debugPayload: string | null;
}

function prettyJson(text: string): string {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return text;
  }
}

function shownResult(result: SendResult): Shown {
  return {
    outcome: result.ok
      ? { ok: true }
      : { ok: false, error: result.error || "Unknown error" },
    debugPayload: result.debug_payload
      ? prettyJson(result.debug_payload)
      : null,
  };
}

function Field({
  label,
  value,
  placeholder,
  onChange,
  inputRef,
  onEnter,
}: {
  label: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  inputRef?: RefObject<HTMLInputElement | null>;
  onEnter?: () => void;
}) {
  return (
    <label className="flex flex-col gap-1 tx-sm text-fg2">
      {label}
      <input
        ref={inputRef}
        value={value}
        placeholder={placeholder}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") onEnter?.();
        }}
        className="rounded-md border border-border2 bg-bg3 px-2 py-1 tx-base text-fg outline-none focus:border-accent"
      />
    </label>
  );
}

/** Sends the active function to the editor plug-in and shows what it answered. */
export function SendToUe5Dialog({
  functionId,
  blueprintName: initialBlueprint,
  functionName: initialFunction,
  onClose,
}: {
  functionId: string | null;
  blueprintName: string;
  functionName: string;
  onClose: () => void;
}) {
  const [blueprintName, setBlueprintName] = useState(initialBlueprint);
  const [functionName, setFunctionName] = useState(initialFunction);
  // The port as the settings hold it when the dialog opens.
  const [initialPort] = useState(storedPluginPort);
  const [port, setPort] = useState(initialPort);
  useUnsavedField({
    holdsText: () =>
      blueprintName !== initialBlueprint ||
      functionName !== initialFunction ||
      port !== initialPort,
    kept: () => ({
      what: "Apply to UE5",
      text: `${blueprintName}\n${functionName}\n${port}`,
    }),
  });
  const [sending, setSending] = useState(false);
  const [shown, setShown] = useState<Shown | null>(null);
  const portRef = useRef<HTMLInputElement>(null);
  const live = useRef(true);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    live.current = true;
    // Focused as it is drawn: a later focus would take keys already typed into another field.
    portRef.current?.focus();
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && close.current();
    window.addEventListener("keydown", onKey);
    return () => {
      live.current = false;
      window.removeEventListener("keydown", onKey);
    };
  }, []);

  const bp = blueprintName.trim();
  const fn = functionName.trim();
  const blank = bp === "" || fn === "";

  const send = async () => {
    if (sending || blank || !functionId) return;
    if (!/^\d+$/.test(port.trim())) {
      setShown({
        outcome: { ok: false, error: "The plugin port must be a number" },
        debugPayload: null,
      });
      return;
    }
    setSending(true);
    setShown(null);
    let next: Shown;
    try {
      next = shownResult(
        await sendFunctionToUe5({
          function_id: functionId,
          blueprint_name: bp,
          function_name: fn,
          plugin_port: Number.parseInt(port.trim(), 10),
        }),
      );
    } catch (e) {
      console.error(e);
      next = { outcome: { ok: false, error: String(e) }, debugPayload: null };
    }
    if (!live.current) return;
    setSending(false);
    setShown(next);
  };

  return (
    <div
      className="fixed inset-0 z-[9000] flex items-center justify-center bg-black/55"
      onMouseDown={closeOnBackdrop(onClose)}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Apply to UE5"
        className="flex w-[420px] flex-col gap-3 rounded-lg border border-border2 bg-bg2 p-4 shadow-[0_12px_40px_rgba(0,0,0,0.5)]"
      >
        <div className="flex items-center justify-between">
          <h2 className="tx-lg font-semibold text-fg">Apply to UE5</h2>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="px-1 text-fg3 hover:text-fg"
          >
            ✕
          </button>
        </div>
        <Field
          label="Blueprint"
          value={blueprintName}
          placeholder="BP_ThirdPersonCharacter"
          onChange={setBlueprintName}
        />
        <Field
          label="Function"
          value={functionName}
          placeholder="UpdateSpeed"
          onChange={setFunctionName}
        />
        <Field
          label="Plugin Port"
          value={port}
          placeholder="7421"
          onChange={setPort}
          inputRef={portRef}
          onEnter={send}
        />
        {shown &&
          (shown.outcome.ok ? (
            <p role="status" className="tx-sm text-green">
              ✓ Applied to UE5 successfully
            </p>
          ) : (
            <p role="status" className="tx-sm break-words text-red">
              ✗ {shown.outcome.error}
            </p>
          ))}
        {shown?.debugPayload && (
          <details className="tx-xs text-fg2">
            <summary className="cursor-pointer">Debug: payload sent</summary>
            <pre className="mt-1 max-h-48 overflow-auto rounded bg-bg3 p-2 font-mono whitespace-pre-wrap">
              {shown.debugPayload}
            </pre>
          </details>
        )}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-md border border-border2 px-3 py-1 tx-sm text-fg2 hover:bg-bg3"
          >
            Cancel
          </button>
          <button
            type="button"
            disabled={sending || blank}
            onClick={send}
            className="rounded-md bg-accent px-3 py-1 tx-sm font-semibold text-bg disabled:opacity-50"
          >
            {sending ? (
              <>
                <span className="inline-block h-3 w-3 animate-spin rounded-full border-2 border-bg border-t-transparent align-[-2px]" />
                {" Sending…"}
              </>
            ) : (
              "↑ Apply"
            )}
          </button>
        </div>
      </div>
    </div>
  );
}
