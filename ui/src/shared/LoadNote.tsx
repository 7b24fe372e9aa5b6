import { useAppStore, type ListLoad } from "../store";

/**
 * Where a list stands while it is not in: "Loading…", or what cannot be read and why. Nothing
 * once it is loaded.
 */
export function LoadNote({
  load,
  what,
  className = "px-3 py-2 tx-sm",
}: {
  load: ListLoad;
  /** The list's name as the subject of a sentence: "The C++ classes". */
  what: string;
  className?: string;
}) {
  if (load.state === "loaded") return null;
  if (load.state === "loading")
    return <p className={`${className} text-fg3`}>Loading…</p>;
  return (
    <p role="alert" className={`${className} break-words text-red`}>
      {what} cannot be read: {load.why}
    </p>
  );
}

/**
 * In place of a view that needs an active project while none is: `text` once the projects are
 * in, else where their load stands.
 */
export function NoProject({
  text,
  className = "px-3 py-2 tx-sm",
}: {
  text: string;
  className?: string;
}) {
  const load = useAppStore((s) => s.projectsLoad);
  if (load.state === "loaded")
    return <p className={`${className} text-fg3`}>{text}</p>;
  return <LoadNote load={load} what="The projects" className={className} />;
}
