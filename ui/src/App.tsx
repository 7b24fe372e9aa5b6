import { useEffect, useState, type FormEvent } from "react";
import { createProject, listProjects } from "./api/projects";
import { useAppStore } from "./store";

export function App() {
  const projects = useAppStore((s) => s.projects);
  const setProjects = useAppStore((s) => s.setProjects);
  const [name, setName] = useState("");
  const [error, setError] = useState("");

  const reload = () => listProjects().then(setProjects, (e: string) => setError(e));

  useEffect(() => {
    reload();
  }, []);

  const onSubmit = async (e: FormEvent) => {
    e.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) return;
    try {
      await createProject(trimmed, trimmed);
      setName("");
      setError("");
      await reload();
    } catch (err) {
      setError(String(err));
    }
  };

  return (
    <main className="p-6 font-sans">
      <h1 className="mb-4 text-lg font-semibold">Projects</h1>
      <form onSubmit={onSubmit} className="mb-4 flex gap-2">
        <input
          aria-label="Project name"
          className="rounded border px-2 py-1"
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
        <button type="submit" className="rounded border px-3 py-1">
          Create
        </button>
      </form>
      {error && <p role="alert">{error}</p>}
      <ul aria-label="Projects">
        {projects.map((p) => (
          <li key={p.id}>{p.name}</li>
        ))}
      </ul>
    </main>
  );
}
