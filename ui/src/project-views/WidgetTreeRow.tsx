import { widgetTypeColor, type WidgetNode } from "./shapes";
import { Isolated } from "../shared/Isolated";

export const WIDGET_ROW_HEIGHT = 24;

function Badge({ text }: { text: string }) {
  return (
    <span className="hidden shrink-0 rounded border border-border2 px-1 tx-xs text-fg3 group-hover:inline">
      {text}
    </span>
  );
}

/** One widget of the Designer's tree; its children follow as rows of their own. */
export function WidgetTreeRow({
  widget,
  depth,
  expanded,
  onToggle,
}: {
  widget: WidgetNode;
  depth: number;
  expanded: boolean;
  onToggle: () => void;
}) {
  const hasChildren = widget.children.length > 0;
  return (
    <div
      role="treeitem"
      aria-level={depth + 1}
      aria-expanded={hasChildren ? expanded : undefined}
      aria-label={`${widget.type} ${widget.name}`}
      className="group flex w-max min-w-full items-center gap-1.5 whitespace-nowrap pr-3 tx-sm hover:bg-bg3"
      style={{ height: WIDGET_ROW_HEIGHT, paddingLeft: 12 + 16 * depth }}
    >
      {hasChildren ? (
        <button
          type="button"
          aria-label={expanded ? "Collapse" : "Expand"}
          onClick={onToggle}
          className="w-3 shrink-0 text-fg3 hover:text-fg"
        >
          {expanded ? "▾" : "▸"}
        </button>
      ) : (
        <span className="w-3 shrink-0" />
      )}
      <span
        className="w-[90px] shrink-0 truncate opacity-70"
        style={{ color: widgetTypeColor(widget.type) }}
        title={widget.type}
      >
        <Isolated text={widget.type} />
      </span>
      <Isolated text={widget.name} className="font-mono text-fg" />
      {widget.is_variable && <Badge text="BindWidget" />}
      {widget.visibility !== undefined && widget.visibility !== "Visible" && (
        <Badge text={widget.visibility} />
      )}
    </div>
  );
}
