import { useState } from "react";
import { listCppClasses } from "../api";
import { PlusIcon } from "../shared/icons";
import { LoadNote, NoProject } from "../shared/LoadNote";
import { useLoad } from "../shared/useLoad";
import { useAppStore } from "../store";
import type { CppClass } from "../types/cpp";
import { CppClassRow } from "./CppClassRow";
import { ImportCppClassDialog } from "./ImportCppClassDialog";

/** The sidebar list of the active project's C++ classes, with the import dialog. */
export function CppClassesPanel() {
  const projectId = useAppStore((s) => s.activeProjectId);
  const activeId = useAppStore((s) => s.activeCppClassId);
  const setActive = useAppStore((s) => s.setActiveCppClass);
  const [importOpen, setImportOpen] = useState(false);
  const {
    load,
    value: classes,
    reload,
  } = useLoad<CppClass[]>(projectId, listCppClasses);

  let body;
  if (projectId === null) body = <NoProject text="Select a project to start" />;
  else if (classes === undefined)
    body = <LoadNote load={load} what="The C++ classes" />;
  else if (classes.length === 0 && load.state === "loaded")
    body = (
      <p className="px-3 py-2 tx-sm text-fg3 italic">
        No C++ classes imported yet
      </p>
    );
  else
    body = (
      <>
        <LoadNote load={load} what="The C++ classes" />
        <div role="list" aria-label="C++ classes">
          {classes.map((cls) => (
            <CppClassRow
              key={cls.id}
              cls={cls}
              active={cls.id === activeId}
              onClick={() => setActive(cls.id === activeId ? null : cls.id)}
              onDelete={() => {
                if (useAppStore.getState().activeCppClassId === cls.id)
                  setActive(null);
                reload();
              }}
              onResynced={reload}
            />
          ))}
        </div>
      </>
    );

  return (
    <section aria-label="C++ Classes" className="flex min-h-0 flex-1 flex-col">
      <header className="flex h-10 shrink-0 items-center justify-between border-t border-border px-3">
        <h2 className="tx-md font-semibold text-fg">C++ Classes</h2>
        <button
          type="button"
          title="Import .h file"
          aria-label="Import .h file"
          onClick={() => setImportOpen(true)}
          className="flex h-6 w-6 items-center justify-center rounded text-fg3 hover:bg-bg3 hover:text-fg"
        >
          <PlusIcon />
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto">{body}</div>
      {importOpen && projectId !== null && (
        <ImportCppClassDialog
          projectId={projectId}
          onClose={() => setImportOpen(false)}
          onImported={() => {
            setImportOpen(false);
            reload();
          }}
        />
      )}
    </section>
  );
}
