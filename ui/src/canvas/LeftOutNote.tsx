import { Isolated } from "../shared/Isolated";

/** Over a graph drawn from editor text: what the text holds that the canvas does not show. */
export function LeftOutNote({ lines }: { lines: string[] }) {
  if (lines.length === 0) return null;
  return (
    <div
      role="note"
      aria-label="Not on the canvas"
      className="absolute top-2 left-2 z-10 max-h-32 max-w-[60%] overflow-auto rounded border border-orange-400/60 bg-bg2/90 px-2 py-1 font-mono tx-xs whitespace-pre-wrap break-words text-orange-400"
    >
      <Isolated text={`⚠ ${lines.join("\n")}`} />
    </div>
  );
}
