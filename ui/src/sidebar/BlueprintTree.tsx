import {
  useMemo,
  useState,
  useSyncExternalStore,
  type DragEvent,
  type MouseEvent,
  type ReactNode,
} from "react";
import { useAppStore } from "../store";
import { createBlueprintNamed } from "./catalogActions";
import { mergeFunctions } from "./catalogLoads";
import { moveFunctionTo } from "./catalogFlows";
import { CollapseIcon, EyeIcon, FolderIcon, PlusIcon } from "../shared/icons";
import { InlineCreate } from "./InlineCreate";
import { useFailureToast } from "../shared/failure";
import { LoadNote, NoProject } from "../shared/LoadNote";
import { logFailure, useSidebarUi, type MenuTarget } from "./sidebarUi";
import {
  blueprintsMatching,
  buildTree,
  showsFunctions,
  type TreeRow,
} from "./treeModel";
import {
  BlueprintRow,
  FunctionRow,
  GroupRow,
  NewFunctionRow,
  ROW_HEIGHT,
  UngroupedRow,
} from "./TreeRows";
import { useReorderDrag } from "./useReorderDrag";
import { VirtualRows } from "../shared/VirtualRows";
import type { Blueprint, BpFunction } from "../types/catalog";

function ToolButton({
  title,
  accent = false,
  onClick,
  children,
}: {
  title: string;
  accent?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={onClick}
      className={`flex h-5 w-5 items-center justify-center rounded hover:bg-bg3 ${
        accent ? "text-accent" : "text-fg3 hover:text-fg"
      }`}
    >
      {children}
    </button>
  );
}

/** Opens the functions of Blueprints that have none loaded, one after another. */
async function loadMissingFunctions(ids: readonly string[]) {
  for (const id of ids) {
    if (!useAppStore.getState().functions.some((f) => f.blueprint_id === id))
      await mergeFunctions(id);
  }
}

export function BlueprintTree() {
  const activeProjectId = useAppStore((s) => s.activeProjectId);
  if (activeProjectId === null)
    return <NoProject text="Select a project to start" />;
  return <ProjectTree projectId={activeProjectId} />;
}

function ProjectTree({ projectId }: { projectId: string }) {
  const ui = useSidebarUi();
  const failed = useFailureToast();
  const { tree, setOverlay } = ui;
  const snap = useSyncExternalStore(tree.subscribe, tree.snapshot);
  const blueprints = useAppStore((s) => s.blueprints);
  const load = useAppStore((s) => s.blueprintsLoad);
  const groups = useAppStore((s) => s.groups);
  const functions = useAppStore((s) => s.functions);
  const hideCompleted = useAppStore((s) => s.hideCompleted);
  const activeBlueprintId = useAppStore((s) => s.activeBlueprintId);
  const activeFunctionId = useAppStore((s) => s.activeFunctionId);
  const store = useAppStore.getState;
  const reorder = useReorderDrag();
  const [draggedFn, setDraggedFn] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<string | null>(null);

  const view = useMemo(
    () =>
      buildTree({
        blueprints,
        groups,
        functions,
        hideCompleted,
        expanded: snap.expanded,
        collapsedGroups: snap.collapsedGroups,
        filter: snap.filter,
      }),
    [blueprints, groups, functions, hideCompleted, snap],
  );
  const openBlueprintId = useMemo(
    () => functions.find((f) => f.id === activeFunctionId)?.blueprint_id,
    [functions, activeFunctionId],
  );

  const openMenu = (e: MouseEvent, target: Omit<MenuTarget, "x" | "y">) => {
    e.preventDefault();
    setOverlay({
      kind: "menu",
      target: { ...target, x: e.clientX, y: e.clientY },
    });
  };

  // Blueprints the filter opens load their functions as a click would.
  const setFilter = (text: string) => {
    const s = store();
    const opened = blueprintsMatching(text, s.blueprints, s.functions).filter(
      (id) => !tree.isExpanded(id),
    );
    tree.expand(opened);
    tree.setFilter(text);
    loadMissingFunctions(opened).catch(logFailure());
  };

  const toggleAll = () => {
    if (snap.expanded.size > 0) {
      tree.collapseAll(projectId);
      return;
    }
    const ids = view.visible.map((bp) => bp.id);
    tree.expand(ids, projectId);
    loadMissingFunctions(ids).catch(logFailure());
  };

  const clickBlueprint = (bp: Blueprint) => {
    const s = store();
    if (!showsFunctions(bp)) {
      s.setActiveBlueprint(bp.id);
      s.setActiveFunction(null);
      s.setActiveTab(bp.asset_type === "DataTable" ? "datatable" : "vars");
      return;
    }
    const opened = tree.toggle(bp.id, projectId);
    s.setActiveBlueprint(bp.id);
    if (opened) loadMissingFunctions([bp.id]).catch(logFailure());
  };

  const openFunction = (fn: BpFunction) => {
    store().setActiveBlueprint(fn.blueprint_id);
    store().setActiveFunction(fn.id);
  };

  // A function dropped on a row that lists no functions would leave the tree: it takes none.
  const dropOn = (bp: Blueprint) =>
    showsFunctions(bp) ? dropHandlers(bp) : undefined;
  const dropHandlers = (bp: Blueprint) => ({
    onDragOver: (e: DragEvent) => {
      e.preventDefault();
      e.dataTransfer.dropEffect = "move";
      setDropTarget(bp.id);
    },
    onDragLeave: () => setDropTarget((t) => (t === bp.id ? null : t)),
    onDrop: (e: DragEvent) => {
      e.preventDefault();
      const id = e.dataTransfer.getData("text/plain") || draggedFn;
      setDropTarget(null);
      if (!id) return;
      const name = store().functions.find((f) => f.id === id)?.name;
      moveFunctionTo(id, bp.id).catch(failed({ name }));
    },
  });

  const renderRow = (row: TreeRow, index: number) => {
    switch (row.kind) {
      case "group":
        return (
          <GroupRow
            key={`g:${row.group.id}`}
            group={row.group}
            count={row.count}
            collapsed={row.collapsed}
            handlers={{
              onClick: () => tree.toggleGroup(row.group.id),
              onContextMenu: (e) =>
                openMenu(e, {
                  kind: "group",
                  id: row.group.id,
                  name: row.group.name,
                }),
            }}
            reorder={{
              onMouseDown: (e) =>
                reorder.onRowMouseDown("group", row.group.id, e),
              onMouseMove: (e) =>
                reorder.onRowMouseMove("group", row.group.id, e),
              line: reorder.lineOf("group", row.group.id),
            }}
          />
        );
      case "ungrouped":
        return <UngroupedRow key={`u:${index}`} />;
      case "blueprint": {
        const bp = row.blueprint;
        return (
          <BlueprintRow
            key={`b:${bp.id}`}
            blueprint={bp}
            indented={row.indented}
            expanded={row.expanded}
            count={row.count}
            state={{
              active: bp.id === activeBlueprintId,
              holdsOpenFunction: bp.id === openBlueprintId,
              dropTarget: bp.id === dropTarget,
            }}
            handlers={{
              onClick: () => clickBlueprint(bp),
              onContextMenu: (e) =>
                openMenu(e, {
                  kind: "blueprint",
                  id: bp.id,
                  name: bp.name,
                  groupId: bp.group_id,
                }),
            }}
            reorder={{
              onMouseDown: (e) => reorder.onRowMouseDown("blueprint", bp.id, e),
              onMouseMove: (e) => reorder.onRowMouseMove("blueprint", bp.id, e),
              line: reorder.lineOf("blueprint", bp.id),
            }}
            drop={dropOn(bp)}
          />
        );
      }
      case "function": {
        const fn = row.fn;
        return (
          <FunctionRow
            key={`f:${fn.id}`}
            fn={fn}
            indent={row.indent}
            open={fn.id === activeFunctionId}
            dragged={fn.id === draggedFn}
            handlers={{
              onClick: () => openFunction(fn),
              onContextMenu: (e) =>
                openMenu(e, {
                  kind: "function",
                  id: fn.id,
                  name: fn.name,
                  blueprintId: fn.blueprint_id,
                }),
            }}
            onDragStart={(e) => {
              e.dataTransfer.setData("text/plain", fn.id);
              e.dataTransfer.effectAllowed = "move";
              setDraggedFn(fn.id);
            }}
            onDragEnd={() => {
              setDraggedFn(null);
              setDropTarget(null);
            }}
          />
        );
      }
      case "newFunction":
        return (
          <NewFunctionRow
            key={`n:${row.blueprintId}`}
            indent={row.indent}
            onClick={() =>
              setOverlay({ kind: "newFunction", blueprintId: row.blueprintId })
            }
          />
        );
    }
  };

  const allGroupsCollapsed = groups.every((g) =>
    snap.collapsedGroups.has(g.id),
  );
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex items-center gap-0.5 px-3 pt-2 pb-1">
        <h2 className="flex-1 tx-xs font-semibold tracking-wider text-fg3 uppercase">
          Blueprints
        </h2>
        <ToolButton
          title={hideCompleted ? "Show completed" : "Hide completed"}
          accent={hideCompleted}
          onClick={() => store().toggleHideCompleted()}
        >
          <EyeIcon open={!hideCompleted} />
        </ToolButton>
        <ToolButton
          title="New group"
          onClick={() => setOverlay({ kind: "newGroup" })}
        >
          <FolderIcon plus />
        </ToolButton>
        <ToolButton
          title={snap.expanded.size > 0 ? "Collapse all" : "Expand all"}
          onClick={toggleAll}
        >
          <CollapseIcon collapse={snap.expanded.size > 0} />
        </ToolButton>
        {groups.length > 0 && (
          <ToolButton
            title={
              allGroupsCollapsed ? "Expand all groups" : "Collapse all groups"
            }
            onClick={() =>
              tree.setCollapsedGroups(
                allGroupsCollapsed
                  ? []
                  : [...snap.collapsedGroups, ...groups.map((g) => g.id)],
              )
            }
          >
            <FolderIcon />
          </ToolButton>
        )}
        <ToolButton
          title="New blueprint folder"
          onClick={() => ui.setBlueprintInputShown(true)}
        >
          <PlusIcon />
        </ToolButton>
      </div>
      {ui.blueprintInputShown && (
        <InlineCreate
          draftKey="new-blueprint"
          placeholder="Blueprint name…"
          onCreate={(text) =>
            createBlueprintNamed(text, tree).then((created) => {
              if (created) ui.setBlueprintInputShown(false);
              return created;
            })
          }
          onHide={() => ui.setBlueprintInputShown(false)}
        />
      )}
      <div className="relative px-2 pb-1.5">
        <input
          aria-label="Filter blueprints"
          placeholder="Filter… (or Ctrl+O)"
          value={snap.filter}
          onChange={(e) => setFilter(e.target.value)}
          className="w-full rounded-md border border-border2 bg-bg3 px-2 py-1 pr-6 tx-sm text-fg outline-none focus:border-accent"
        />
        {snap.filter !== "" && (
          <button
            type="button"
            aria-label="Clear filter"
            onClick={() => setFilter("")}
            className="absolute top-1 right-3.5 tx-sm text-fg3 hover:text-fg"
          >
            ✕
          </button>
        )}
      </div>
      <LoadNote load={load} what="The blueprints" />
      {load.state === "loaded" && view.empty && (
        <p className="px-3 py-2 tx-sm text-fg3">No blueprints imported yet</p>
      )}
      <VirtualRows
        role="tree"
        label="Blueprints"
        count={view.rows.length}
        rowHeight={ROW_HEIGHT}
        renderRow={(i) => renderRow(view.rows[i], i)}
      />
    </div>
  );
}
