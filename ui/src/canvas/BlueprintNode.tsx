import { Handle, Position, type NodeProps } from "@xyflow/react";
import { memo, useContext, useMemo, type CSSProperties } from "react";
import { useAppStore } from "../store";
import {
  BODY_PADDING,
  HEADER_HEIGHT,
  ROW_HEIGHT,
  SLANT_LEFT,
  SLANT_RIGHT,
  cardLayout,
  cutTitle,
  outputPins,
  pinRowTexts,
  pinRowTitle,
} from "./cardLayout";
import { nodeGlowColor, nodeHeaderBackground } from "./colors";
import { PinIcon } from "./PinIcon";
import { TooltipOf, type TooltipSource } from "./tooltips";
import type { BpFlowNode, CanvasPin } from "./types";

const HANDLE_STYLE: CSSProperties = {
  width: 10,
  height: 10,
  minWidth: 0,
  minHeight: 0,
  background: "transparent",
  border: "none",
};

// Below this zoom a card's text is a few pixels high: the far view draws all cards together as
// coloured outlines, which keeps a whole large graph cheap to draw, pan, zoom and drag.
export const FAR_ZOOM = 0.4;

function PinRow({
  pin,
  input,
  row,
  room,
}: {
  pin: CanvasPin;
  input: boolean;
  row: number;
  room: number;
}) {
  const { label, value, zero } = pinRowTexts(pin, input);
  // The handle is placed on the card itself, where the node's declared handles say it is.
  const top = HEADER_HEIGHT + BODY_PADDING + row * ROW_HEIGHT + ROW_HEIGHT / 2;
  return (
    <div
      className={`flex shrink-0 items-center gap-1.5 px-2.5 ${input ? "" : "ml-auto flex-row-reverse"}`}
      style={{ width: room, height: ROW_HEIGHT }}
      title={pinRowTitle(pin, input, room)}
    >
      <Handle
        type={input ? "target" : "source"}
        position={input ? Position.Left : Position.Right}
        id={pin.id}
        style={{ ...HANDLE_STYLE, top }}
      />
      <PinIcon type={pin.type} connected={pin.connected} />
      {label && <span className="truncate text-[#d0d8e8]">{label}</span>}
      {value && (
        <span
          className="truncate text-[#9aa8c0] italic"
          style={{ paddingLeft: SLANT_LEFT, paddingRight: SLANT_RIGHT }}
        >
          {value}
        </span>
      )}
      {zero && <span className="text-[#9aa8c0] opacity-50">{zero}</span>}
    </div>
  );
}

function cardFrame(id: string, selected: boolean, tooltipOf: TooltipSource) {
  return {
    className: `relative h-full w-full rounded-md border bg-[#151b28]/95 font-mono text-[11px] ${
      selected ? "border-accent" : "border-[#2e3a50]"
    }`,
    onMouseEnter: () => {
      const store = useAppStore.getState();
      if (!store.canvasTooltipEnabled) return;
      const info = tooltipOf(id);
      if (info) store.showCanvasTooltip(info);
    },
    onMouseLeave: () => useAppStore.getState().hideCanvasTooltip(),
  };
}

function BlueprintNodeCard({ id, data, selected }: NodeProps<BpFlowNode>) {
  const tooltipOf = useContext(TooltipOf);
  const showIds = useAppStore((s) => s.canvasShowIds);
  const layout = useMemo(() => cardLayout(data), [data]);
  const frame = cardFrame(id, selected, tooltipOf);
  const header = nodeHeaderBackground(data);
  const glow = nodeGlowColor(data);
  const outputs = outputPins(data);
  return (
    <div
      data-node-card=""
      {...frame}
      style={{
        boxShadow: selected
          ? `0 0 0 2px var(--color-accent), 0 0 16px var(--color-accent)`
          : `0 0 12px ${glow}28`,
      }}
    >
      <div
        className="flex items-center gap-1.5 rounded-t-md px-2.5 font-semibold text-white"
        style={{ height: HEADER_HEIGHT, background: header }}
      >
        <span
          className="min-w-0 truncate"
          title={cutTitle(data.label, layout.labelWidth)}
        >
          {data.label}
        </span>
        {showIds && data.nodeIndex !== undefined && (
          <span className="shrink-0 opacity-70">[{data.nodeIndex}]</span>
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
      {layout.rows.length > 0 && (
        <div style={{ padding: `${BODY_PADDING}px 0` }}>
          {layout.rows.map((room, i) => (
            <div key={i} className="flex justify-between">
              {data.inputs[i] && (
                <PinRow pin={data.inputs[i]} input row={i} room={room.input} />
              )}
              {outputs[i] && (
                <PinRow
                  pin={outputs[i]}
                  input={false}
                  row={i}
                  room={room.output}
                />
              )}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

export const BlueprintNode = memo(BlueprintNodeCard);
