import { useEffect, useState } from "react";
import { listBlueprints, listFunctions } from "../api/commands";
import { Isolated } from "../shared/Isolated";
import { useAppStore } from "../store";
import { useTextDraft } from "../shared/unsavedText";
import type { Blueprint } from "../types/catalog";
import {
  DEFAULT_FUNCTION_NAME,
  importFunction,
  type ImportedFunction,
} from "./importFunction";
import {
  detectImportFormat,
  suggestFunctionName,
  type ImportFormat,
} from "./importText";

export const IMPORT_TEXT_DRAFT = "import-bgl:text";
export const IMPORT_NAME_DRAFT = "import-bgl:name";

const PLACEHOLDER = [
  "Paste here:",
  "• BGL v2.0 text  (# BGL v2.0 ...)",
  "• UE5 clipboard  (Begin Object Class=... — coming soon)",
].join("\n");

const BADGES: Record<ImportFormat, { text: string; className: string }> = {
  bgl: { text: "BGL detected", className: "text-green-400" },
  clipboard: { text: "UE5 clipboard detected", className: "text-orange-400" },
  unknown: { text: "Unknown format", className: "text-fg3" },
};

interface Status {
  text: string;
  ok: boolean;
  /** What the import left out, one a line, shown whole under the status. */
  note?: string;
}

// The Blueprints of the active project; the target follows the active Blueprint until one is chosen.
function useTargetBlueprint(projectId: string | null) {
  const activeBlueprintId = useAppStore((s) => s.activeBlueprintId);
  const [blueprints, setBlueprints] = useState<Blueprint[]>([]);
  const [targetId, setTargetId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!projectId) return setBlueprints([]);
    let live = true;
    listBlueprints(projectId).then(
      (list) => {
        if (!live) return;
        setBlueprints(list);
        setTargetId((current) => {
          if (current && list.some((b) => b.id === current)) return current;
          // The active Blueprint only seeds the choice; its changes alone reload nothing.
          const activeId = useAppStore.getState().activeBlueprintId;
          const active = list.find((b) => b.id === activeId);
          return (active ?? list[0])?.id ?? null;
        });
      },
      (err) => live && setError(String(err)),
    );
    return () => {
      live = false;
    };
  }, [projectId]);

  useEffect(() => {
    if (activeBlueprintId)
      setTargetId((current) => current ?? activeBlueprintId);
  }, [activeBlueprintId]);

  return { blueprints, targetId, setTargetId, error };
}

/** Creates a function in a chosen Blueprint from pasted BGL or editor clipboard text. */
export function ImportTool() {
  const projectId = useAppStore((s) => s.activeProjectId);
  const { blueprints, targetId, setTargetId, error } =
    useTargetBlueprint(projectId);
  // Kept in the store: leaving the section keeps what was pasted and named.
  const [text, setText] = useTextDraft(IMPORT_TEXT_DRAFT);
  const [name, setName] = useTextDraft(IMPORT_NAME_DRAFT);
  const [status, setStatus] = useState<Status | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (error) setStatus({ text: error, ok: false });
  }, [error]);

  if (!projectId)
    return <p className="p-4 tx-sm text-fg2">Open a project first</p>;

  const format = detectImportFormat(text);
  const blank = text.trim() === "";

  const changeText = (next: string) => {
    setText(next);
    setStatus(null);
    if (name === "") setName(suggestFunctionName(next) ?? "");
  };

  const finish = async (blueprintId: string, done: ImportedFunction) => {
    const reloaded = await listFunctions(blueprintId);
    const store = useAppStore.getState();
    store.setFunctions([
      ...store.functions.filter((f) => f.blueprint_id !== blueprintId),
      ...reloaded,
    ]);
    store.setActiveBlueprint(blueprintId);
    store.setActiveRailSection("blueprints");
    store.setActiveFunction(done.fn.id);
  };

  const runImport = async () => {
    if (!targetId) return;
    const fnName = name.trim() || DEFAULT_FUNCTION_NAME;
    setBusy(true);
    setStatus(null);
    try {
      // The automatic export answers after the import: its note joins the status shown then.
      const exportNote = (note: string) =>
        setStatus((shown) => ({
          text: shown?.text ?? "",
          ok: false,
          note: [shown?.note, `Automatic export: ${note}`]
            .filter(Boolean)
            .join("\n"),
        }));
      const done = await importFunction(targetId, fnName, text, exportNote);
      await finish(targetId, done);
      const bpName =
        blueprints.find((b) => b.id === targetId)?.name ?? "blueprint";
      const kind = format === "bgl" ? "BGL" : "UE5";
      const imported = `"${done.fn.name}" imported to ${bpName} (${done.nodeCount} nodes, ${kind})`;
      setStatus(
        done.note === ""
          ? { text: imported, ok: true }
          : { text: `⚠ ${imported}`, ok: false, note: done.note },
      );
      setText("");
      setName("");
    } catch (err) {
      // A refusal's first line is the status; the lines it names follow in the note.
      const [first, ...rest] = String(err).split("\n");
      setStatus({ text: first, ok: false, note: rest.join("\n") || undefined });
    } finally {
      setBusy(false);
    }
  };

  const clear = () => {
    setText("");
    setName("");
    setStatus(null);
  };

  return (
    <div className="flex h-full min-h-0 flex-col gap-2 p-3 tx-sm">
      <textarea
        aria-label="Text to import"
        value={text}
        onChange={(e) => changeText(e.target.value)}
        placeholder={PLACEHOLDER}
        spellCheck={false}
        className="min-h-0 flex-1 resize-none rounded border border-border2 bg-bg p-2 font-mono tx-xs text-fg"
      />
      {!blank && (
        <span className={`tx-xs ${BADGES[format].className}`}>
          {BADGES[format].text}
        </span>
      )}
      <div className="flex items-center gap-2">
        <select
          aria-label="Target Blueprint"
          value={targetId ?? ""}
          onChange={(e) => setTargetId(e.target.value || null)}
          className="min-w-0 flex-1 rounded border border-border2 bg-bg3 px-2 py-1 text-fg"
        >
          {blueprints.length === 0 && (
            <option value="">No blueprints — create one first</option>
          )}
          {blueprints.map((b) => (
            <option key={b.id} value={b.id}>
              {b.name}
            </option>
          ))}
        </select>
        <input
          aria-label="Function name"
          value={name}
          onChange={(e) => setName(e.target.value)}
          placeholder="Function name"
          className="min-w-0 flex-1 rounded border border-border2 bg-bg3 px-2 py-1 text-fg"
        />
      </div>
      <div className="flex items-center gap-2">
        <button
          type="button"
          onClick={runImport}
          disabled={format === "unknown" || !targetId || busy}
          className="rounded bg-accent px-3 py-1 font-medium text-bg disabled:opacity-40"
        >
          {busy ? "Creating…" : "Import as Function"}
        </button>
        <button
          type="button"
          onClick={clear}
          disabled={blank && name === ""}
          className="rounded border border-border2 px-3 py-1 text-fg2 disabled:opacity-40"
        >
          Clear
        </button>
        {status && (
          <span
            role="status"
            className={`min-w-0 truncate ${status.ok ? "text-green-400" : "text-red-400"}`}
          >
            {status.text}
          </span>
        )}
      </div>
      {status?.note && (
        <p
          role="alert"
          className="max-h-40 overflow-auto font-mono tx-xs whitespace-pre-wrap break-words text-orange-400"
        >
          <Isolated text={status.note} />
        </p>
      )}
    </div>
  );
}
