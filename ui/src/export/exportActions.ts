// What the export panel's buttons do. The work and its status live in the store, so that they
// carry on and stay guarded while the panel itself is not shown.
import { invoke, listProjects, openDialog } from "../api";
import { useAppStore, writeStored, type ExportWork } from "../store";
import { lastExportKey } from "./exportKeys";
import { fillExportCaches } from "./fillExportCaches";

const store = () => useAppStore.getState();
const setWork = (work: Partial<ExportWork>) => store().setExportWork(work);
const showStatus = (text: string, ok: boolean, notes: string[] = []) =>
  setWork({
    exportStatus: notes.length > 0 ? { text, ok, notes } : { text, ok },
  });

const count = new Intl.NumberFormat("en-US");
export const preparingText = (done: number, total: number) =>
  `Preparing ${count.format(done)} / ${count.format(total)} functions…`;

/** The picked folder; null when the picker was cancelled or answered something else. */
async function pickFolder(title: string): Promise<string | null> {
  const chosen = await openDialog({ directory: true, multiple: false, title });
  return typeof chosen === "string" ? chosen : null;
}

async function exportInto(
  projectId: string,
  baseDir: string,
  overwrite: boolean,
): Promise<void> {
  const s = store();
  if (s.busyExport || s.busyReexport) return;
  setWork(overwrite ? { busyReexport: true } : { busyExport: true });
  try {
    await fillExportCaches(projectId, (done, total) =>
      setWork({ exportProgress: preparingText(done, total) }),
    );
    setWork({ exportProgress: null });
    // The root's path, then a line for each thing it tells of the user's files it kept.
    const answer = await invoke<string>("export_project", {
      projectId,
      exportDir: baseDir,
      overwrite,
    });
    writeStored(lastExportKey(projectId), baseDir);
    showStatus(`Exported to: ${answer}`, true);
  } catch (err) {
    showStatus(String(err), false);
  } finally {
    setWork({ busyExport: false, busyReexport: false, exportProgress: null });
  }
}

/** Exports into the General settings' folder, or into one the user picks when none is set. */
export async function exportProject(
  projectId: string | null,
  exportDir: string,
): Promise<void> {
  if (projectId === null) return showStatus("Select a project first", false);
  let baseDir: string | null = exportDir;
  if (!baseDir) {
    try {
      baseDir = await pickFolder("Select export destination");
    } catch (err) {
      return showStatus(String(err), false);
    }
    if (baseDir === null) return;
  }
  await exportInto(projectId, baseDir, false);
}

/** Writes the project again into the folder of its last export, replacing what is there. */
export async function reexportProject(
  projectId: string | null,
  lastExport: string,
): Promise<void> {
  if (projectId === null) return showStatus("Select a project first", false);
  if (lastExport) await exportInto(projectId, lastExport, true);
}

/** Imports a picked export folder as a new project and selects it. */
export async function importProject(): Promise<void> {
  if (store().busyImport) return;
  let folder: string | null;
  try {
    folder = await pickFolder("Select exported project folder");
  } catch (err) {
    return showStatus(String(err), false);
  }
  if (folder === null || store().busyImport) return;
  setWork({ busyImport: true });
  try {
    // The new project's id, then a line for each file of the folder it did not read.
    const answer = await invoke<string>("import_project", {
      importDir: folder,
    });
    const [id, ...notes] = answer.split("\n");
    const projects = await listProjects();
    store().setProjects(projects);
    const project = projects.find((p) => p.id === id);
    if (project) {
      store().setActiveProject(project.id);
      showStatus(
        `Imported "${project.name}" — select it in the sidebar`,
        true,
        notes,
      );
    } else {
      showStatus("Project imported successfully", true, notes);
    }
  } catch (err) {
    showStatus(String(err), false);
  } finally {
    setWork({ busyImport: false });
  }
}
