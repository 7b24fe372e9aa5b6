import { useMemo, useRef, useState } from "react";
import { getBlueprintDataTable } from "../api";
import {
  columnTypeColor,
  matchingRows,
  plural,
  readDataTable,
  type DataTable,
  type TableRow,
} from "./shapes";
import { useBlueprintLoad } from "./useBlueprintLoad";
import { LoadNote } from "../shared/LoadNote";
import { ViewLoad, ViewMessage } from "./ViewMessage";
import { Isolated } from "../shared/Isolated";
import { useBoxSize } from "../shared/useBoxSize";
import { visibleRange } from "../shared/visibleRange";

const ROW_HEIGHT = 26;
const OVERSCAN = 10;

/** The Data Table tab: the columns and rows the editor plug-in sent for a DataTable asset. */
export function DataTableView({
  blueprintId,
  blueprintName,
  searchQuery,
}: {
  blueprintId: string;
  blueprintName: string;
  searchQuery?: string;
}) {
  const { load, value } = useBlueprintLoad(blueprintId, (id: string) =>
    getBlueprintDataTable(id).then(readDataTable),
  );
  const table = value ?? null;

  const rows = useMemo(
    () => (table ? matchingRows(table.rows, searchQuery) : []),
    [table, searchQuery],
  );

  if (value === undefined)
    return <ViewLoad load={load} what="The data table" />;
  if (!table || table.columns.length === 0)
    return (
      <ViewMessage
        icon="▦"
        text="No data table"
        detail="Send a DataTable from UE5 to see it here"
      />
    );

  return (
    <div className="flex h-full min-h-0 flex-col">
      <LoadNote load={load} what="The data table" />
      <div className="flex shrink-0 items-center gap-2 border-b border-border px-3 py-2 tx-sm">
        <Isolated text={blueprintName} cut className="font-mono text-fg" />
        <span className="shrink-0 text-fg3">
          {plural(table.rows.length, "row")} ·{" "}
          {plural(table.columns.length, "column")}
        </span>
      </div>
      <TableBody table={table} rows={rows} query={searchQuery ?? ""} />
    </div>
  );
}

/** The table, drawing only the rows in sight so that long tables stay quick. */
function TableBody({
  table,
  rows,
  query,
}: {
  table: DataTable;
  rows: readonly TableRow[];
  query: string;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const viewHeight = useBoxSize(box).height;

  const { first, last } = visibleRange(
    scrollTop,
    viewHeight,
    ROW_HEIGHT,
    rows.length,
    OVERSCAN,
  );
  const span = table.columns.length + 1;

  return (
    <div
      ref={box}
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
      className="min-h-0 flex-1 overflow-auto"
    >
      <table className="border-collapse tx-sm">
        <thead className="sticky top-0 z-10 bg-bg2">
          <tr className="border-b border-border">
            <th className="w-[140px] min-w-[140px] px-3 py-1.5 text-left font-semibold text-fg2">
              Row Name
            </th>
            {table.columns.map((c, i) => (
              <th
                key={i}
                className="px-3 py-1.5 text-left font-normal whitespace-nowrap"
              >
                <div className="flex max-w-[240px] items-center gap-1.5">
                  <span
                    className="inline-block h-2 w-2 shrink-0 rounded-full"
                    style={{ background: columnTypeColor(c.type) }}
                  />
                  <Isolated
                    text={c.name}
                    cut
                    className="shrink font-semibold text-fg"
                  />
                  <Isolated
                    text={c.type}
                    cut
                    className="shrink-[2] font-mono tx-xs text-fg3"
                  />
                </div>
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && (
            <tr>
              <td colSpan={span} className="px-3 py-3 text-center text-fg3">
                No rows match "<Isolated text={query ?? ""} />"
              </td>
            </tr>
          )}
          {first > 0 && <tr style={{ height: first * ROW_HEIGHT }} />}
          {rows.slice(first, last).map((row, k) => {
            const i = first + k;
            return (
              <tr
                key={i}
                style={{ height: ROW_HEIGHT }}
                className={i % 2 === 0 ? "bg-bg" : "bg-bg2"}
              >
                <td
                  className="max-w-[240px] truncate px-3 font-mono text-fg"
                  title={row.name}
                >
                  <Isolated text={row.name} />
                </td>
                {table.columns.map((c, j) => {
                  const value = row.fields.get(c.name);
                  return value === undefined ? (
                    <td key={j} className="px-3 text-fg3">
                      —
                    </td>
                  ) : (
                    <td
                      key={j}
                      className="max-w-[240px] truncate px-3 text-fg"
                      title={value}
                    >
                      <Isolated text={value} />
                    </td>
                  );
                })}
              </tr>
            );
          })}
          {last < rows.length && (
            <tr style={{ height: (rows.length - last) * ROW_HEIGHT }} />
          )}
        </tbody>
      </table>
    </div>
  );
}
