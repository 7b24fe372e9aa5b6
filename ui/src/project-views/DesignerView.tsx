import { useEffect, useMemo, useState } from "react";
import { getBlueprintWidgetTree } from "../api";
import { VirtualRows } from "../shared/VirtualRows";
import { matchingWidgets, parseWidgetTree, type WidgetNode } from "./shapes";
import { useBlueprintLoad } from "./useBlueprintLoad";
import { LoadNote } from "../shared/LoadNote";
import { ViewLoad, ViewMessage } from "./ViewMessage";
import { WIDGET_ROW_HEIGHT, WidgetTreeRow } from "./WidgetTreeRow";
import { Isolated } from "../shared/Isolated";

interface Row {
  widget: WidgetNode;
  depth: number;
  /** The row's path from its top-level row, unique among the rows shown. */
  key: string;
}

/** The rows shown: each top-level widget with the subtrees of its expanded rows, in order. */
function visibleRows(
  tops: readonly WidgetNode[],
  collapsed: ReadonlySet<string>,
) {
  const rows: Row[] = [];
  const stack: Row[] = tops
    .map((widget, i) => ({ widget, depth: 0, key: String(i) }))
    .reverse();
  for (let row = stack.pop(); row; row = stack.pop()) {
    rows.push(row);
    if (collapsed.has(row.key)) continue;
    const { children } = row.widget;
    for (let i = children.length - 1; i >= 0; i--)
      stack.push({
        widget: children[i],
        depth: row.depth + 1,
        key: `${row.key}/${i}`,
      });
  }
  return rows;
}

/** The Designer tab: the widget tree the editor plug-in sent for a Widget Blueprint. */
export function DesignerView({
  blueprintId,
  blueprintName,
  searchQuery,
}: {
  blueprintId: string;
  blueprintName: string;
  searchQuery?: string;
}) {
  const { load, value: stored } = useBlueprintLoad(blueprintId, (id: string) =>
    getBlueprintWidgetTree(id).then((answer) =>
      parseWidgetTree(answer?.widget_tree),
    ),
  );
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());

  // Another Blueprint's rows start expanded.
  useEffect(() => setCollapsed(new Set()), [blueprintId]);

  const tree = stored?.roots ?? null;
  const tops = useMemo(
    () => (tree && searchQuery ? matchingWidgets(tree, searchQuery) : tree),
    [tree, searchQuery],
  );
  const rows = useMemo(
    () => visibleRows(tops ?? [], collapsed),
    [tops, collapsed],
  );
  const total = stored?.total ?? 0;

  // A new query lays out new rows, each expanded again.
  useEffect(() => setCollapsed(new Set()), [searchQuery]);

  if (stored === undefined)
    return <ViewLoad load={load} what="The widget tree" />;
  if (!tree || tree.length === 0)
    return (
      <ViewMessage
        icon="▢"
        text="No widget tree — send this Widget Blueprint from UE5 first"
      />
    );

  const toggle = (key: string) =>
    setCollapsed((old) => {
      const next = new Set(old);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  return (
    <div className="flex h-full min-h-0 flex-col">
      <LoadNote load={load} what="The widget tree" />
      <div className="flex shrink-0 items-center gap-2 border-b border-border px-3 py-2 tx-sm">
        <span className="shrink-0 font-semibold text-fg">Designer</span>
        <span className="shrink-0 text-fg3">·</span>
        <Isolated text={blueprintName} cut className="font-mono text-fg2" />
        <span className="ml-auto shrink-0 whitespace-nowrap text-fg3">
          {total} widgets
        </span>
      </div>
      <div className="flex shrink-0 border-b border-border py-1 tx-xs uppercase text-fg3">
        <span className="w-[90px] shrink-0" style={{ marginLeft: 28 }}>
          Type
        </span>
        <span className="pl-1.5">Name</span>
      </div>
      <VirtualRows
        role="tree"
        label="Widget tree"
        count={rows.length}
        rowHeight={WIDGET_ROW_HEIGHT}
        className="overflow-x-auto"
        renderRow={(i) => {
          const row = rows[i];
          return (
            <WidgetTreeRow
              key={row.key}
              widget={row.widget}
              depth={row.depth}
              expanded={!collapsed.has(row.key)}
              onToggle={() => toggle(row.key)}
            />
          );
        }}
      />
    </div>
  );
}
