import { useEffect, useRef, useState, type ReactNode } from "react";
import {
  readStored,
  useAppStore,
  writeStored,
  type ExportStatus,
} from "../store";
import { DownloadIcon, RefreshIcon, UploadIcon } from "../shared/icons";
import { ActionButton, SettingRow, Switch } from "../shell/settingsControls";
import { exportProject, importProject, reexportProject } from "./exportActions";
import { autoExportKey, lastExportKey } from "./exportKeys";

const STATUS_MS = 4000;

const storedAutoExport = (projectId: string | null) =>
  projectId !== null && readStored(autoExportKey(projectId)) === "1";

function ButtonContent({
  icon,
  children,
}: {
  icon: ReactNode;
  children: ReactNode;
}) {
  return (
    <span className="flex w-full min-w-0 items-center gap-2 text-left">
      <span className="shrink-0 text-fg2">{icon}</span>
      <span className="min-w-0 flex-1">{children}</span>
    </span>
  );
}

/** Grey while the fill runs; then green, orange when an import left files out, or red. */
function statusColour(progress: string | null, status: ExportStatus | null) {
  if (progress) return "text-fg2";
  if (!status?.ok) return "text-red";
  return status.notes ? "text-orange" : "text-green";
}

export function ExportImportPanel({
  exportDir,
  activeProjectId,
}: {
  exportDir: string;
  activeProjectId: string | null;
}) {
  const project = useAppStore((s) =>
    s.projects.find((p) => p.id === activeProjectId),
  );
  const busyExport = useAppStore((s) => s.busyExport);
  const busyReexport = useAppStore((s) => s.busyReexport);
  const busyImport = useAppStore((s) => s.busyImport);
  const progress = useAppStore((s) => s.exportProgress);
  const status = useAppStore((s) => s.exportStatus);
  const setExportWork = useAppStore((s) => s.setExportWork);

  // Read again for each project; without one, flipping the switch changes only what it shows.
  const [autoExport, setAutoExport] = useState(() =>
    storedAutoExport(activeProjectId),
  );
  const [shownFor, setShownFor] = useState(activeProjectId);
  if (shownFor !== activeProjectId) {
    setShownFor(activeProjectId);
    setAutoExport(storedAutoExport(activeProjectId));
  }
  // Only this panel writes it, after an export whose end renders the panel again.
  const lastExport =
    activeProjectId === null
      ? ""
      : (readStored(lastExportKey(activeProjectId)) ?? "");
  const canReexport = lastExport !== "" && activeProjectId !== null;
  const exporting = busyExport || busyReexport;

  // The drawer may end above the status line (at 640 pixels it does): bring it into sight when it
  // starts to speak, so the fill's progress and the outcome are seen where the user clicked.
  const statusLine = useRef<HTMLDivElement>(null);
  const speaking = (progress ?? status) !== null;
  useEffect(() => {
    if (speaking) statusLine.current?.scrollIntoView({ block: "nearest" });
  }, [speaking]);

  // Files an import left out stay named until the next status, so they can be read whole.
  useEffect(() => {
    if (!status || status.notes) return;
    const timer = setTimeout(
      () => setExportWork({ exportStatus: null }),
      STATUS_MS,
    );
    return () => clearTimeout(timer);
  }, [status, setExportWork]);

  const flipAutoExport = () => {
    const next = !autoExport;
    setAutoExport(next);
    if (activeProjectId !== null)
      writeStored(autoExportKey(activeProjectId), next ? "1" : "0");
  };

  return (
    <div className="mt-2 flex flex-col gap-2">
      <ActionButton
        onClick={() => void exportProject(activeProjectId, exportDir)}
        disabled={exporting || activeProjectId === null}
      >
        <ButtonContent icon={<DownloadIcon />}>
          {busyExport ? (
            "Exporting…"
          ) : project ? (
            <span className="text-fg2">
              Export{" "}
              <span className="font-medium text-fg">"{project.name}"</span>
            </span>
          ) : (
            "Export current project"
          )}
        </ButtonContent>
      </ActionButton>
      <ActionButton
        onClick={() => void reexportProject(activeProjectId, lastExport)}
        disabled={exporting || !canReexport}
        title={
          canReexport
            ? `Re-export to: ${lastExport}`
            : "Export once first to enable re-export"
        }
      >
        <ButtonContent icon={<RefreshIcon />}>
          {busyReexport ? (
            "Re-exporting…"
          ) : canReexport ? (
            <>
              <span className="block">Re-export</span>
              <span className="block truncate font-mono tx-xs font-normal text-fg3">
                {lastExport}
              </span>
            </>
          ) : (
            "Re-export (export once first)"
          )}
        </ButtonContent>
      </ActionButton>
      <ActionButton onClick={() => void importProject()} disabled={busyImport}>
        <ButtonContent icon={<UploadIcon />}>
          {busyImport ? "Importing…" : "Import project from folder"}
        </ButtonContent>
      </ActionButton>

      <div className="mt-1 border-t border-border">
        <SettingRow
          label="Auto-export on save"
          description={
            <>
              Automatically writes files to the export folder after each BGL
              import or AI apply.
              {autoExport && !canReexport && (
                <span className="text-orange">
                  {" "}
                  Export once first to set the destination.
                </span>
              )}
            </>
          }
        >
          <Switch
            label="Auto-export on save"
            on={autoExport}
            onToggle={flipAutoExport}
          />
        </SettingRow>
      </div>

      {(progress ?? status) && (
        <div
          ref={statusLine}
          role="status"
          className={`tx-sm whitespace-pre-line ${statusColour(progress, status)}`}
        >
          {progress ?? status?.text}
          {!progress && status?.notes && (
            <ul aria-label="Not imported" className="mt-1 list-disc pl-4">
              {status.notes.map((note) => (
                <li key={note} className="break-all">
                  {note}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
