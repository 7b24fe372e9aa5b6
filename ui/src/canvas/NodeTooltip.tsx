import { useEffect, useState } from "react";
import { useAppStore } from "../store";

const RIGHT_KEEP = 620;

/** The hovered node's connections, following the pointer. */
export function NodeTooltip() {
  const info = useAppStore((s) => s.canvasTooltipInfo);
  const [at, setAt] = useState({ x: 0, y: 0 });

  useEffect(() => {
    if (!info) return;
    const onMove = (e: MouseEvent) => setAt({ x: e.clientX, y: e.clientY });
    window.addEventListener("mousemove", onMove);
    return () => window.removeEventListener("mousemove", onMove);
  }, [info]);

  if (!info) return null;
  const hasExec = info.execFrom.length > 0 || info.execTo.length > 0;
  const hasData = info.inputs.length > 0 || info.outputs.length > 0;
  return (
    <div
      role="tooltip"
      className="pointer-events-none fixed z-[10001] max-w-[600px] min-w-[150px] rounded-md border border-[#2e3a50] bg-[#12121e] px-2.5 py-1.5 font-mono text-[11px] text-[#c8d3ea] shadow-[0_8px_24px_rgba(0,0,0,0.5)]"
      style={{
        left: Math.min(at.x + 12, window.innerWidth - RIGHT_KEEP),
        top: at.y + 18,
      }}
    >
      <div>
        <span className="text-[#7a8aa8]">ID: </span>
        {info.bglId}
      </div>
      {hasExec && <hr className="my-1 border-[#2e3a50]" />}
      {info.execFrom.map((from, i) => (
        <div key={`f${i}`} className="text-[#f59e0b]">
          ← {from}
        </div>
      ))}
      {info.execTo.map((to, i) => (
        <div key={`t${i}`} className="text-[#f59e0b]">
          {to.pin !== "then" && (
            <span className="text-[#7a8aa8]">{to.pin} </span>
          )}
          → {to.to}
        </div>
      ))}
      {hasData && <hr className="my-1 border-[#2e3a50]" />}
      {info.inputs.map((input, i) => (
        <div key={`i${i}`}>
          {input.name}{" "}
          {"from" in input ? (
            <span className="text-[#2dd4bf]">← {input.from}</span>
          ) : input.val ? (
            <span>{input.val}</span>
          ) : (
            <span className="text-[#7a8aa8] italic">unconnected</span>
          )}
        </div>
      ))}
      {info.outputs.map((output, i) =>
        output.to.length === 1 ? (
          <div key={`o${i}`}>
            {output.name}{" "}
            <span className="text-[#a78bfa]">→ {output.to[0]}</span>
          </div>
        ) : (
          <div key={`o${i}`}>
            {output.name}
            {output.to.map((to, j) => (
              <div key={j} className="pl-3 text-[#a78bfa]">
                → {to}
              </div>
            ))}
          </div>
        ),
      )}
    </div>
  );
}
