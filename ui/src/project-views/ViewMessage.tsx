import type { ListLoad } from "../store";
/** A centred message in place of a view's content, with an optional icon and second line. */
export function ViewMessage({
  icon,
  text,
  detail,
}: {
  icon?: string;
  text: string;
  detail?: string;
}) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-2 p-6 text-center">
      {icon && (
        <span aria-hidden="true" className="text-2xl text-fg3">
          {icon}
        </span>
      )}
      <p className="tx-base text-fg2">{text}</p>
      {detail && <p className="tx-sm text-fg3">{detail}</p>}
    </div>
  );
}

/** A view's content while it is not in: "Loading…", or what cannot be read and why. */
export function ViewLoad({ load, what }: { load: ListLoad; what: string }) {
  if (load.state === "failed")
    return (
      <div
        role="alert"
        className="flex h-full items-center justify-center p-6 text-center tx-base break-words text-red"
      >
        {what} cannot be read: {load.why}
      </div>
    );
  return <ViewMessage text="Loading…" />;
}
