// One row of the Blueprint tree each; names are rendered as text.
import type {
  ComponentPropsWithoutRef,
  DragEvent,
  MouseEvent,
  ReactNode,
} from "react";
import {
  ArrowIcon,
  AssetIcon,
  BlueprintIcon,
  CheckIcon,
  FolderIcon,
  FunctionIcon,
  PlusIcon,
} from "../shared/icons";
import { Isolated } from "../shared/Isolated";
import type { Blueprint, BpFunction, BpGroup } from "../types/catalog";
import { isDataAsset } from "../api/commands";
import type { DropPosition } from "./reorder";
import { showsFunctions } from "./treeModel";

export const ROW_HEIGHT = 24;

interface RowHandlers {
  onClick: () => void;
  onContextMenu: (e: MouseEvent) => void;
}

interface ReorderHandlers {
  onMouseDown: (e: MouseEvent) => void;
  onMouseMove: (e: MouseEvent) => void;
  line: DropPosition | null;
}

function Line({ at }: { at: DropPosition | null }) {
  if (!at) return null;
  return (
    <span
      aria-hidden="true"
      className={`pointer-events-none absolute right-1 left-1 h-0.5 bg-accent ${
        at === "above" ? "top-0" : "bottom-0"
      }`}
    />
  );
}

function RowButton({
  label,
  indent,
  className,
  children,
  ...rest
}: {
  label: string;
  indent: number;
  className: string;
  children: ReactNode;
} & ComponentPropsWithoutRef<"div">) {
  return (
    <div
      role="treeitem"
      aria-label={label}
      tabIndex={-1}
      style={{ height: ROW_HEIGHT, paddingLeft: 8 + indent * 12 }}
      className={`relative flex cursor-pointer items-center gap-1.5 pr-2 tx-base select-none ${className}`}
      {...rest}
    >
      {children}
    </div>
  );
}

export function GroupRow({
  group,
  count,
  collapsed,
  handlers,
  reorder,
}: {
  group: BpGroup;
  count: number;
  collapsed: boolean;
  handlers: RowHandlers;
  reorder: ReorderHandlers;
}) {
  return (
    <RowButton
      label={group.name}
      indent={0}
      aria-expanded={!collapsed}
      className="font-semibold tracking-wide text-fg2 hover:bg-bg3"
      onClick={handlers.onClick}
      onContextMenu={handlers.onContextMenu}
      onMouseDown={reorder.onMouseDown}
      onMouseMove={reorder.onMouseMove}
    >
      <span style={{ color: group.color ?? "var(--color-fg3)" }}>
        <FolderIcon />
      </span>
      <Isolated text={group.name} cut className="flex-1 tx-sm uppercase" />
      <span className="tx-xs text-fg3">{count}</span>
      <Line at={reorder.line} />
    </RowButton>
  );
}

export function UngroupedRow() {
  return (
    <div
      style={{ height: ROW_HEIGHT }}
      className="flex items-center px-2 tx-xs font-semibold tracking-wider text-fg3 uppercase"
    >
      Ungrouped
    </div>
  );
}

export interface BlueprintRowState {
  active: boolean;
  holdsOpenFunction: boolean;
  dropTarget: boolean;
}

export function BlueprintRow({
  blueprint,
  indented,
  expanded,
  count,
  state,
  handlers,
  reorder,
  drop,
}: {
  blueprint: Blueprint;
  indented: boolean;
  expanded: boolean;
  count: number | null;
  state: BlueprintRowState;
  handlers: RowHandlers;
  reorder: ReorderHandlers;
  /** Absent on a row that takes no dropped function. */
  drop?: {
    onDragOver: (e: DragEvent) => void;
    onDragLeave: () => void;
    onDrop: (e: DragEvent) => void;
  };
}) {
  const lists = showsFunctions(blueprint);
  return (
    <RowButton
      label={blueprint.name}
      indent={indented ? 1 : 0}
      aria-expanded={lists ? expanded : undefined}
      aria-selected={state.active}
      className={`${state.active ? "bg-bg3 text-fg" : "text-fg2 hover:bg-bg3"} ${
        blueprint.completed ? "opacity-60" : ""
      } ${state.dropTarget ? "ring-1 ring-accent ring-inset" : ""}`}
      onClick={handlers.onClick}
      onContextMenu={handlers.onContextMenu}
      onMouseDown={reorder.onMouseDown}
      onMouseMove={reorder.onMouseMove}
      {...drop}
    >
      {lists ? (
        <span className="text-fg3">
          <ArrowIcon open={expanded} />
        </span>
      ) : (
        <span className="w-2.5" />
      )}
      <span className={blueprint.completed ? "text-green" : "text-blue"}>
        {isDataAsset(blueprint) ? (
          <AssetIcon assetType={blueprint.asset_type ?? ""} />
        ) : blueprint.completed ? (
          <CheckIcon />
        ) : (
          <BlueprintIcon size={12} />
        )}
      </span>
      <Isolated text={blueprint.name} cut className="flex-1" />
      {state.holdsOpenFunction && (
        <span
          aria-hidden="true"
          className="h-1.5 w-1.5 rounded-full"
          style={{ background: "#4ade80", boxShadow: "0 0 5px #4ade80" }}
        />
      )}
      {count !== null && <span className="tx-xs text-fg3">{count}</span>}
      <Line at={reorder.line} />
    </RowButton>
  );
}

export function FunctionRow({
  fn,
  indent,
  open,
  dragged,
  handlers,
  onDragStart,
  onDragEnd,
}: {
  fn: BpFunction;
  indent: number;
  open: boolean;
  dragged: boolean;
  handlers: RowHandlers;
  onDragStart: (e: DragEvent) => void;
  onDragEnd: () => void;
}) {
  const opacity = dragged
    ? "opacity-40"
    : fn.completed && !open
      ? "opacity-60"
      : "";
  return (
    <RowButton
      label={fn.name}
      indent={indent}
      aria-selected={open}
      draggable
      className={`${open ? "bg-bg3 text-fg" : "text-fg2 hover:bg-bg3"} ${opacity}`}
      onClick={handlers.onClick}
      onContextMenu={handlers.onContextMenu}
      onDragStart={onDragStart}
      onDragEnd={onDragEnd}
    >
      <span className="text-orange">
        <FunctionIcon size={12} />
      </span>
      <Isolated text={fn.name} cut className="flex-1" />
      {fn.completed && (
        <span className="text-green">
          <CheckIcon />
        </span>
      )}
      {open && (
        <span
          aria-hidden="true"
          className="h-1.5 w-1.5 rounded-full bg-accent"
        />
      )}
    </RowButton>
  );
}

export function NewFunctionRow({
  indent,
  onClick,
}: {
  indent: number;
  onClick: () => void;
}) {
  return (
    <RowButton
      label="New function"
      indent={indent}
      className="text-fg3 hover:bg-bg3 hover:text-fg"
      onClick={onClick}
    >
      <PlusIcon />
      <span className="tx-sm">New function</span>
    </RowButton>
  );
}
