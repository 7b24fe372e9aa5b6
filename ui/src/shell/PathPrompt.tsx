import { useState, useSyncExternalStore, type FormEvent } from "react";
import {
  currentPathRequest,
  watchPathRequests,
  type PathRequest,
} from "../api";
import { inputClass } from "./settingsControls";

function describeKind({ options }: PathRequest): string {
  if (options.directory) return "Path of a folder";
  const filters = options.filters ?? [];
  if (filters.length === 0) return "Path of a file";
  const kinds = filters.map(
    (f) => `${f.name} (${f.extensions.map((e) => `.${e}`).join(", ")})`,
  );
  return `Path of a file: ${kinds.join(" or ")}`;
}

function PathPromptDialog({ request }: { request: PathRequest }) {
  const [path, setPath] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  const title =
    request.options.title ??
    (request.options.directory ? "Select folder" : "Open file");

  const onSubmit = async (e: FormEvent) => {
    e.preventDefault();
    setChecking(true);
    try {
      await request.submit(path);
    } catch (err) {
      setError(String(err));
      setChecking(false);
    }
  };

  return (
    // Presses and keys stay inside the prompt: the settings drawer under it closes on a press
    // outside itself or on Escape, and the prompt stands in for a dialog of the system.
    <div
      className="fixed inset-0 z-[60] flex items-center justify-center bg-black/40"
      onMouseDown={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Escape") request.cancel();
      }}
    >
      <form
        role="dialog"
        aria-modal="true"
        aria-label={title}
        onSubmit={onSubmit}
        className="flex w-[480px] max-w-[90vw] flex-col gap-3 rounded-lg border border-border2 bg-bg2 p-4 shadow-xl"
      >
        <h2 className="tx-lg font-semibold text-fg">{title}</h2>
        <label className="flex flex-col gap-1 tx-sm text-fg2">
          {describeKind(request)}
          <input
            autoFocus
            aria-label="Path"
            spellCheck={false}
            value={path}
            onChange={(e) => {
              setPath(e.target.value);
              setError(null);
            }}
            className={`${inputClass} font-mono`}
          />
        </label>
        {error && (
          <div role="alert" className="tx-sm break-all text-red">
            {error}
          </div>
        )}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            onClick={request.cancel}
            className="rounded-md border border-border2 bg-bg3 px-3 py-1 tx-sm text-fg hover:bg-bg4"
          >
            Cancel
          </button>
          <button
            type="submit"
            disabled={checking || path === ""}
            className="rounded-md bg-accent px-3 py-1 tx-sm font-semibold text-bg disabled:cursor-not-allowed disabled:opacity-50"
          >
            Open
          </button>
        </div>
      </form>
    </div>
  );
}

/** The browser host's open dialog: one prompt at a time, the oldest request first. */
export function PathPrompt() {
  const request = useSyncExternalStore(watchPathRequests, currentPathRequest);
  return request && <PathPromptDialog key={request.id} request={request} />;
}
