import { useId, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { importCppClass, readTextFile, type DialogFilter } from "../api";
import { FolderIcon } from "../shared/icons";
import type { ParsedCppFile, ParsedMethod } from "../types/cpp";
import {
  HEADER_FILTER,
  importFilePath,
  parseClass,
  pickFile,
  SOURCE_FILTER,
} from "./importFlow";
import { LazyBlock } from "./LazyBlock";
import { Isolated } from "../shared/Isolated";
import { useUnsavedField } from "../shared/unsavedText";

type Step = "paste" | "preview" | "importing";

const fieldClass =
  "w-full rounded-md border border-border2 bg-bg3 px-2 py-1 tx-base text-fg outline-none focus:border-accent";
const labelClass = "mb-1 block tx-sm text-fg2";
const PREVIEW_GROUP = 50;

function Button({
  label,
  primary = false,
  disabled = false,
  onClick,
}: {
  label: string;
  primary?: boolean;
  disabled?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className={`rounded-md border px-3 py-1 tx-sm disabled:cursor-default disabled:opacity-40 ${
        primary
          ? "border-accent bg-accent/15 text-accent hover:bg-accent/25"
          : "border-border2 bg-bg3 text-fg hover:bg-bg4"
      }`}
    >
      {label}
    </button>
  );
}

/** A one-line path field with a browse button that picks a file and reads it. */
function PathField({
  label,
  placeholder,
  value,
  filter,
  onChange,
  onRead,
}: {
  label: ReactNode;
  placeholder: string;
  value: string;
  filter: DialogFilter;
  onChange: (path: string) => void;
  onRead: (text: string) => void;
}) {
  const id = useId();
  const browse = async () => {
    const path = await pickFile(filter);
    if (path === null) return;
    onChange(path);
    // A file that cannot be read leaves the text as it was.
    readTextFile(path).then(onRead, () => {});
  };
  return (
    <div>
      <label htmlFor={id} className={labelClass}>
        {label}
      </label>
      <div className="flex gap-1.5">
        <input
          id={id}
          value={value}
          placeholder={placeholder}
          onChange={(e) => onChange(e.target.value)}
          className={fieldClass}
        />
        <button
          type="button"
          title="Browse…"
          aria-label="Browse…"
          onClick={() => void browse().catch(() => {})}
          className="flex w-8 shrink-0 items-center justify-center rounded-md border border-border2 bg-bg3 text-fg2 hover:bg-bg4 hover:text-fg"
        >
          <FolderIcon />
        </button>
      </div>
    </div>
  );
}

// A text area lays out all of its text at every change of the page, which takes seconds for
// a header of megabytes: a text this long is held, and only its beginning shown.
const AREA_LIMIT = 256 * 1024;
const SHOWN_OF_LARGE = 4000;

const megabytes = (chars: number) => `${(chars / (1024 * 1024)).toFixed(1)} MB`;

function CodeArea({
  label,
  rows,
  placeholder,
  value,
  onChange,
}: {
  label?: ReactNode;
  rows: number;
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
}) {
  const id = useId();
  const box = `${fieldClass} font-mono tx-sm`;
  const height = { height: `${rows * 1.5 + 0.5}rem` };
  return (
    <div>
      {label && (
        <label htmlFor={id} className={labelClass}>
          {label}
        </label>
      )}
      {value.length > AREA_LIMIT ? (
        <div id={id} role="group" className="flex flex-col gap-1">
          <pre
            style={height}
            className={`${box} m-0 overflow-hidden whitespace-pre text-fg2`}
          >
            {value.slice(0, SHOWN_OF_LARGE)}
          </pre>
          <div className="flex items-center gap-2 tx-sm text-fg3">
            <span className="flex-1">
              {megabytes(value.length)} of text, too long to edit here
            </span>
            <Button label="Clear" onClick={() => onChange("")} />
          </div>
        </div>
      ) : (
        <textarea
          id={id}
          rows={rows}
          value={value}
          placeholder={placeholder}
          spellCheck={false}
          onChange={(e) => onChange(e.target.value)}
          onPaste={(e) => {
            const pasted = e.clipboardData.getData("text/plain");
            const area = e.currentTarget;
            const next =
              area.value.slice(0, area.selectionStart) +
              pasted +
              area.value.slice(area.selectionEnd);
            if (next.length <= AREA_LIMIT) return;
            // Taken here, so the area never holds it.
            e.preventDefault();
            onChange(next);
          }}
          className={`${box} resize-y`}
        />
      )}
    </div>
  );
}

function MethodEntry({ m }: { m: ParsedMethod }) {
  return (
    <div
      role="listitem"
      className="border-b border-border px-2 py-1 last:border-b-0"
    >
      <div className="font-mono tx-sm break-words whitespace-pre-wrap text-fg">
        {m.signature}
      </div>
      {m.body && <div className="tx-xs text-accent">✓ body included</div>}
    </div>
  );
}

function Preview({ parsed }: { parsed: ParsedCppFile }) {
  const groups: ParsedMethod[][] = [];
  for (let i = 0; i < parsed.methods.length; i += PREVIEW_GROUP)
    groups.push(parsed.methods.slice(i, i + PREVIEW_GROUP));
  return (
    <div className="flex flex-col gap-2">
      <div className="rounded-md border border-border bg-bg3 px-3 py-2 tx-base">
        <div className="text-fg">
          Class: <Isolated text={parsed.class_name} className="text-accent" />
          {parsed.parent !== null && (
            <span className="text-fg2">
              {" "}
              extends <Isolated text={parsed.parent} />
            </span>
          )}
        </div>
        <div className="text-fg2">{parsed.methods.length} methods found</div>
      </div>
      <div
        role="list"
        aria-label="Methods found"
        className="max-h-[12rem] overflow-y-auto rounded-md border border-border"
      >
        {groups.map((group, i) => (
          <LazyBlock key={i} estimatedHeight={group.length * 24}>
            {() => group.map((m, j) => <MethodEntry key={j} m={m} />)}
          </LazyBlock>
        ))}
      </div>
    </div>
  );
}

/** The modal dialog that parses a header (and optionally its .cpp) and imports the class. */
export function ImportCppClassDialog({
  projectId,
  onClose,
  onImported,
}: {
  projectId: string;
  onClose: () => void;
  onImported: () => void;
}) {
  const titleId = useId();
  const [step, setStep] = useState<Step>("paste");
  const [headerPath, setHeaderPath] = useState("");
  const [headerText, setHeaderText] = useState("");
  const [cppPath, setCppPath] = useState("");
  const [cppText, setCppText] = useState("");
  const [parsed, setParsed] = useState<ParsedCppFile | null>(null);
  const [error, setError] = useState("");
  useUnsavedField({
    holdsText: () =>
      [headerPath, headerText, cppPath, cppText].some((text) => text !== ""),
    kept: () => ({
      what: "Import C++ class",
      text: [headerPath, headerText, cppPath, cppText]
        .filter((t) => t !== "")
        .join("\n\n"),
    }),
  });

  const parse = async () => {
    setError("");
    try {
      setParsed(await parseClass(headerText, headerPath, cppText));
      setStep("preview");
    } catch (e) {
      setError(String(e));
    }
  };

  const runImport = async () => {
    if (!parsed) return;
    setStep("importing");
    try {
      await importCppClass(
        projectId,
        importFilePath(headerPath, parsed),
        parsed,
      );
      onImported();
    } catch (e) {
      setError(String(e));
      setStep("preview");
    }
  };

  const errorLine = error && (
    <p role="alert" className="tx-sm break-words text-red">
      {error}
    </p>
  );

  let body: ReactNode;
  let buttons: ReactNode;
  if (step === "paste") {
    body = (
      <>
        <PathField
          label="Header file (.h) path"
          placeholder="Source/MyProject/MyClass.h"
          value={headerPath}
          filter={HEADER_FILTER}
          onChange={setHeaderPath}
          onRead={setHeaderText}
        />
        <CodeArea
          label="Header content (.h) *"
          rows={10}
          placeholder="Paste your .h file content here..."
          value={headerText}
          onChange={setHeaderText}
        />
        <PathField
          label={
            <>
              Implementation file (.cpp){" "}
              <em className="text-fg3">— optional, adds method bodies</em>
            </>
          }
          placeholder="Source/MyProject/MyClass.cpp"
          value={cppPath}
          filter={SOURCE_FILTER}
          onChange={setCppPath}
          onRead={setCppText}
        />
        <CodeArea
          rows={5}
          placeholder="Or paste your .cpp content here..."
          value={cppText}
          onChange={setCppText}
        />
        {errorLine}
      </>
    );
    buttons = (
      <>
        <Button label="Cancel" onClick={onClose} />
        <Button
          label="Parse"
          primary
          disabled={!headerText.trim()}
          onClick={() => void parse()}
        />
      </>
    );
  } else if (step === "preview" && parsed) {
    body = (
      <>
        <Preview parsed={parsed} />
        {errorLine}
      </>
    );
    buttons = (
      <>
        <Button label="Cancel" onClick={onClose} />
        <Button label="Back" onClick={() => setStep("paste")} />
        <Button label="Import" primary onClick={() => void runImport()} />
      </>
    );
  } else {
    body = <p className="tx-base text-fg2">Importing...</p>;
    buttons = <Button label="Cancel" onClick={onClose} />;
  }

  return createPortal(
    <div
      data-context-menu="true"
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="flex max-h-[80vh] w-[560px] max-w-[95vw] flex-col rounded-lg border border-border2 bg-bg2 shadow-xl"
      >
        <header className="flex shrink-0 items-center justify-between border-b border-border px-4 py-2.5">
          <h2 id={titleId} className="tx-lg font-semibold text-fg">
            Import C++ Class
          </h2>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="rounded px-1.5 tx-lg text-fg3 hover:bg-bg3 hover:text-fg"
          >
            ×
          </button>
        </header>
        <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto px-4 py-3">
          {body}
        </div>
        <footer className="flex shrink-0 justify-end gap-2 border-t border-border px-4 py-2.5">
          {buttons}
        </footer>
      </div>
    </div>,
    document.body,
  );
}
