import { useEffect, useRef, useState, type ReactNode } from "react";
import { CodeIcon, FolderIcon } from "../shared/icons";
import type { CppClass } from "../types/cpp";
import { removeClass, reparseFromDisk, revealClassFile } from "./classActions";
import { Isolated } from "../shared/Isolated";

const drop = (error: unknown) => console.error(error);

function MenuItem({
  label,
  danger = false,
  icon,
  onChoose,
}: {
  label: string;
  danger?: boolean;
  icon?: ReactNode;
  onChoose: () => void;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onChoose}
      className={`flex w-full items-center gap-2 truncate px-3 py-1 text-left tx-base hover:bg-bg3 ${
        danger ? "text-red" : "text-fg"
      }`}
    >
      {icon}
      {label}
    </button>
  );
}

/** One class of the C++ panel, with its menu on a right-click. */
export function CppClassRow({
  cls,
  active,
  onClick,
  onDelete,
  onResynced,
}: {
  cls: CppClass;
  active: boolean;
  onClick: () => void;
  onDelete: () => void;
  onResynced: () => void;
}) {
  const [menuOpen, setMenuOpen] = useState(false);
  const [menuAt, setMenuAt] = useState({ left: 0, top: 0 });
  const row = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!menuOpen) return;
    const onPress = (e: MouseEvent) => {
      if (!row.current?.contains(e.target as Node)) setMenuOpen(false);
    };
    window.addEventListener("mousedown", onPress);
    return () => window.removeEventListener("mousedown", onPress);
  }, [menuOpen]);

  const choose = (action: () => Promise<unknown>, then?: () => void) => {
    setMenuOpen(false);
    action().then(then, drop);
  };

  return (
    <div ref={row} role="listitem" aria-label={cls.name}>
      <button
        type="button"
        aria-current={active ? "true" : undefined}
        onClick={onClick}
        onContextMenu={(e) => {
          e.preventDefault();
          const box = e.currentTarget.getBoundingClientRect();
          setMenuAt({ left: box.left, top: box.bottom + 2 });
          setMenuOpen(true);
        }}
        className={`flex w-full items-center gap-2 px-3 py-1.5 text-left ${
          active ? "bg-accent/15 text-accent" : "text-fg hover:bg-bg3"
        }`}
      >
        <span className={active ? "text-accent" : "text-fg3"}>
          <CodeIcon />
        </span>
        <span className="flex min-w-0 flex-col">
          <Isolated text={cls.name} cut className="tx-base" />
          {cls.parent && (
            <span className="truncate tx-xs text-fg3" title={cls.parent}>
              : <Isolated text={cls.parent} />
            </span>
          )}
        </span>
      </button>
      {menuOpen && (
        <div
          role="menu"
          aria-label={`${cls.name} actions`}
          style={{ ...menuAt, maxWidth: 220 }}
          className="fixed z-50 min-w-40 rounded-md border border-border2 bg-bg2 py-1 shadow-xl"
        >
          <MenuItem
            label="↻ Re-parse from disk"
            onChoose={() => choose(() => reparseFromDisk(cls), onResynced)}
          />
          {cls.file_path && (
            <MenuItem
              label="Open file location"
              icon={<FolderIcon />}
              onChoose={() => choose(() => revealClassFile(cls))}
            />
          )}
          <div role="separator" className="my-1 border-t border-border" />
          <MenuItem
            label="Remove"
            danger
            onChoose={() => choose(() => removeClass(cls), onDelete)}
          />
        </div>
      )}
    </div>
  );
}
