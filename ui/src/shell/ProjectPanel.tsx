import { useEffect, useState, type FormEvent } from "react";
import { createProject, listProjects } from "../api";
import { useAppStore } from "../store";
import { useToast } from "./ToastProvider";

/** The project list and a create form, in the sidebar's place. */
export function ProjectPanel() {
  const projects = useAppStore((s) => s.projects);
  const activeProjectId = useAppStore((s) => s.activeProjectId);
  const listOpen = useAppStore((s) => !s.projectListCollapsed);
  const setProjects = useAppStore((s) => s.setProjects);
  const setActiveProject = useAppStore((s) => s.setActiveProject);
  const toast = useToast();
  const [name, setName] = useState("");

  const reload = () =>
    listProjects().then(setProjects, (e: string) => console.error(e));

  useEffect(() => {
    reload();
  }, []);

  const onSubmit = async (e: FormEvent) => {
    e.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) return;
    try {
      const project = await createProject(trimmed, trimmed);
      setName("");
      await reload();
      setActiveProject(project.id);
    } catch (err) {
      toast.show(String(err), "error");
    }
  };

  return (
    <div className="flex h-full flex-col overflow-hidden">
      <h2 className="px-3 pt-3 pb-2 tx-xs font-semibold tracking-wider text-fg3 uppercase">
        Projects
      </h2>
      {listOpen && (
        <>
          <form onSubmit={onSubmit} className="flex gap-1.5 px-3 pb-2">
            <input
              aria-label="Project name"
              placeholder="New project"
              className="min-w-0 flex-1 rounded-md border border-border2 bg-bg3 px-2 py-1 tx-base text-fg outline-none focus:border-accent"
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
            <button
              type="submit"
              className="rounded-md border border-border2 bg-bg3 px-2.5 py-1 tx-sm text-fg hover:bg-bg4"
            >
              Create
            </button>
          </form>
          <ul aria-label="Projects" className="flex-1 overflow-y-auto px-1.5">
            {projects.map((p) => (
              <li key={p.id}>
                <button
                  type="button"
                  aria-current={p.id === activeProjectId ? "true" : undefined}
                  onClick={() => setActiveProject(p.id)}
                  className={`w-full truncate rounded-md px-2 py-1 text-left tx-base ${
                    p.id === activeProjectId
                      ? "bg-bg3 text-accent"
                      : "text-fg2 hover:bg-bg3 hover:text-fg"
                  }`}
                >
                  {p.name}
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
