import type { ReactNode } from "react";
import { ChatToggle } from "./ChatToggle";
import { FindRow } from "./FindBox";
import type { FindState } from "./useFindBox";

/** A project view of the rail: a 40 px header with its title and the chat button over the view. */
export function SectionFrame({
  title,
  find,
  children,
}: {
  title: string;
  find: FindState;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="flex h-full min-h-0 flex-col">
      <header className="flex h-10 shrink-0 items-center justify-between border-b border-border px-4">
        <h1 className="tx-md font-semibold text-fg">{title}</h1>
        <ChatToggle />
      </header>
      {find.open && <FindRow find={find} />}
      <div className="relative min-h-0 flex-1">{children}</div>
    </section>
  );
}
