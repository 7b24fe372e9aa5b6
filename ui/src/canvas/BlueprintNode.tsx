import { Handle, Position, type NodeProps } from "@xyflow/react";
import { memo } from "react";
import { useAppStore } from "../store";
import { nodeGlowColor, nodeHeaderBackground } from "./colors";
import { PinIcon } from "./PinIcon";
import { formatPinDefault, hidesExecLabel, pinZeroValue } from "./pins";
import type { BpFlowNode, CanvasPin } from "./types";

const HANDLE_STYLE = {
  width: 10,
  height: 10,
  minWidth: 0,
  minHeight: 0,
  background: "transparent",
  border: "none",
};

function PinRow({ pin, input }: { pin: CanvasPin; input: boolean }) {
  const label =
    pin.type === "exec" && hidesExecLabel(pin.label) ? "" : pin.label;
  const zero =
    input && pin.defaultValue === undefined && !pin.connected
      ? pinZeroValue(pin.type)
      : "";
  return (
    <div
      className={`relative flex items-center gap-1.5 px-2.5 py-[3px] ${
        input ? "" : "flex-row-reverse"
      }`}
    >
      <Handle
        type={input ? "target" : "source"}
        position={input ? Position.Left : Position.Right}
        id={pin.id}
        style={HANDLE_STYLE}
      />
      <PinIcon type={pin.type} connected={pin.connected} />
      {label && (
        <span className="whitespace-nowrap text-[#d0d8e8]">{label}</span>
      )}
      {input && pin.defaultValue !== undefined && (
        <span className="truncate text-[#9aa8c0] italic">
          {formatPinDefault(pin.defaultValue)}
        </span>
      )}
      {zero && <span className="text-[#9aa8c0] opacity-50">{zero}</span>}
    </div>
  );
}

function BlueprintNodeCard({ data, selected }: NodeProps<BpFlowNode>) {
  const showIds = useAppStore((s) => s.canvasShowIds);
  const tooltipEnabled = useAppStore((s) => s.canvasTooltipEnabled);
  const glow = nodeGlowColor(data);
  const rows = Math.max(data.inputs.length, data.outputs.length);
  return (
    <div
      data-node-card=""
      className={`min-w-[160px] rounded-md border bg-[#151b28]/95 font-mono text-[11px] ${
        selected ? "border-accent" : "border-[#2e3a50]"
      }`}
      style={{
        boxShadow: selected
          ? `0 0 0 2px var(--color-accent), 0 0 16px var(--color-accent)`
          : `0 0 12px ${glow}28`,
      }}
      onMouseEnter={() => {
        if (tooltipEnabled && data.tooltip)
          useAppStore.getState().showCanvasTooltip(data.tooltip);
      }}
      onMouseLeave={() => useAppStore.getState().hideCanvasTooltip()}
    >
      <div
        className="flex items-center gap-1.5 rounded-t-md px-2.5 py-1 font-semibold text-white"
        style={{ background: nodeHeaderBackground(data) }}
      >
        <span className="truncate">{data.label}</span>
        {showIds && data.nodeIndex !== undefined && (
          <span className="opacity-70">[{data.nodeIndex}]</span>
        )}
        {data.isPlaced && (
          <span
            aria-label="placed"
            className="ml-auto flex h-3.5 w-3.5 shrink-0 items-center justify-center rounded-full bg-green text-[9px] text-black"
          >
            ✓
          </span>
        )}
      </div>
      {(rows > 0 || data.execOut) && (
        <div className="flex justify-between gap-4 py-1">
          <div className="flex flex-col">
            {data.inputs.map((p) => (
              <PinRow key={p.id} pin={p} input />
            ))}
          </div>
          <div className="flex flex-col items-end">
            {data.outputs.map((p) => (
              <PinRow key={p.id} pin={p} input={false} />
            ))}
            {data.execOut && (
              <PinRow
                pin={{
                  id: "exec-out",
                  label: "",
                  type: "exec",
                  connected: false,
                }}
                input={false}
              />
            )}
          </div>
        </div>
      )}
    </div>
  );
}

export const BlueprintNode = memo(BlueprintNodeCard);
