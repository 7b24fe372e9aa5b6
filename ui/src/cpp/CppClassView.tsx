import { useEffect, useMemo, useState, type ReactNode } from "react";
import { getCppFull } from "../api";
import { useAppStore } from "../store";
import type { CppClassFull, CppMethod } from "../types/cpp";
import {
  cardOrder,
  headerTitle,
  implTitle,
  matchingMethods,
  methodCount,
  shortPath,
} from "./classDisplay";
import { CodeBlock } from "./CodeBlock";
import { CppMethodCard } from "./CppMethodCard";
import { CodeIcon } from "../shared/icons";
import { LazyBlock } from "./LazyBlock";
import { Isolated } from "../shared/Isolated";

// Cards are drawn in groups as they scroll near, so a class of thousands of methods opens at
// once; a drawn group stays, with its cards' open state.
const CARDS_PER_GROUP = 40;
const CARD_HEIGHT = 64;

function groups(methods: CppMethod[]): CppMethod[][] {
  const out: CppMethod[][] = [];
  for (let i = 0; i < methods.length; i += CARDS_PER_GROUP)
    out.push(methods.slice(i, i + CARDS_PER_GROUP));
  return out;
}

function Toggle({
  label,
  on,
  onClick,
}: {
  label: string;
  on: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={on}
      onClick={onClick}
      className={`shrink-0 rounded border px-2 py-0.5 tx-sm ${
        on
          ? "border-accent bg-accent/15 text-accent"
          : "border-border2 text-fg2 hover:bg-bg3 hover:text-fg"
      }`}
    >
      {label}
    </button>
  );
}

function RawPanel({ title, text }: { title: string; text: string }) {
  return (
    <section
      aria-label={title}
      className="mb-3 rounded-md border border-border bg-bg2"
    >
      <div className="truncate border-b border-border px-3 py-1.5 tx-sm text-fg2">
        {title}
      </div>
      <div className="max-h-[20rem] overflow-auto px-3 py-2">
        <CodeBlock text={text} wrap />
      </div>
    </section>
  );
}

function Dot({ className }: { className: string }) {
  return <span className={`h-2 w-2 rounded-full ${className}`} />;
}

function useClassFull(id: string | null): CppClassFull | null {
  const [full, setFull] = useState<CppClassFull | null>(null);
  useEffect(() => {
    if (id === null) {
      setFull(null);
      return;
    }
    let live = true;
    // A failed load keeps what was shown; an answer for a class no longer selected is dropped.
    getCppFull(id).then(
      (answer) => live && setFull(answer),
      (error: unknown) => console.error(error),
    );
    return () => {
      live = false;
    };
  }, [id]);
  return id === null ? null : full;
}

/** The class chosen in the C++ panel, with its raw texts and one card per method. */
export function CppClassView({ searchQuery }: { searchQuery?: string }) {
  const activeId = useAppStore((s) => s.activeCppClassId);
  const full = useClassFull(activeId);
  const [showRawHeader, setShowRawHeader] = useState(false);
  const [showRawImpl, setShowRawImpl] = useState(false);
  const methods = full?.methods ?? [];
  const matching = useMemo(
    () => matchingMethods(methods, searchQuery),
    [methods, searchQuery],
  );
  const cards = useMemo(() => groups(cardOrder(matching)), [matching]);

  if (!full)
    return (
      <div className="flex h-full flex-col items-center justify-center gap-3 text-fg3">
        <span className="opacity-30">
          <CodeIcon size={56} />
        </span>
        <span className="tx-md">Select a C++ class to view</span>
      </div>
    );

  const cls = full.class;
  const hasImpl = !!cls.impl;
  let body: ReactNode;
  if (methods.length === 0)
    body = (
      <p className="tx-base text-fg3 italic">
        No UFUNCTION or virtual methods found
      </p>
    );
  else
    body = cards.map((group) => (
      <LazyBlock
        key={`${group[0].id}-${group.length}`}
        estimatedHeight={group.length * CARD_HEIGHT}
      >
        {() => (
          <div className="flex flex-col gap-2 pb-2">
            {group.map((m) => (
              <CppMethodCard key={m.id} m={m} />
            ))}
          </div>
        )}
      </LazyBlock>
    ));

  return (
    <section aria-label="C++ class" className="flex h-full min-h-0 flex-col">
      <header className="flex h-10 shrink-0 items-center gap-2 border-b border-border px-4">
        <span className="text-accent">
          <CodeIcon />
        </span>
        <Isolated text={cls.name} cut className="tx-md font-semibold text-fg" />
        {cls.parent && (
          <span
            className="min-w-0 truncate tx-base text-fg2"
            title={cls.parent}
          >
            : <Isolated text={cls.parent} />
          </span>
        )}
        {cls.file_path && (
          <span
            title={cls.file_path}
            className="truncate tx-sm text-fg3 max-[40rem]:hidden"
          >
            {shortPath(cls.file_path)}
          </span>
        )}
        <span className="flex-1" />
        <Toggle
          label="Raw .h"
          on={showRawHeader}
          onClick={() => setShowRawHeader((on) => !on)}
        />
        {hasImpl && (
          <Toggle
            label="Raw .cpp"
            on={showRawImpl}
            onClick={() => setShowRawImpl((on) => !on)}
          />
        )}
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 pt-3 pb-[7rem]">
        <div className="mb-3 flex items-center gap-3 tx-sm text-fg2">
          <span className="flex items-center gap-1.5">
            <Dot className="bg-accent" />
            has implementation
          </span>
          <span className="flex items-center gap-1.5">
            <Dot className="bg-fg3" />
            declaration only
          </span>
          <span className="ml-auto">
            {methodCount(methods, matching, searchQuery)}
          </span>
        </div>
        {showRawHeader && (
          <RawPanel title={headerTitle(cls)} text={cls.header} />
        )}
        {showRawImpl && hasImpl && (
          <RawPanel title={implTitle(cls)} text={cls.impl ?? ""} />
        )}
        {body}
      </div>
    </section>
  );
}
