import { Handle, Position, type NodeProps } from "@xyflow/react";
import { memo } from "react";
import type { RerouteFlowNode } from "./types";

// The handles sit on the dot's outer edge, where the node's declared handles put them.
const BORDER = 2;

// No wire may start or end on a reroute: its handles only anchor the wires it already has.
const HIDDEN_HANDLE = {
  opacity: 0,
  pointerEvents: "none" as const,
  width: 1,
  height: 1,
  minWidth: 0,
  minHeight: 0,
};

function RerouteDot({ data }: NodeProps<RerouteFlowNode>) {
  return (
    <div
      className="h-[14px] w-[14px] rounded-full bg-[#151b28]"
      style={{ border: `2px solid ${data.color}` }}
    >
      <Handle
        type="target"
        position={Position.Left}
        id={data.inPinId}
        isConnectable={false}
        style={{ ...HIDDEN_HANDLE, left: -BORDER }}
      />
      <Handle
        type="source"
        position={Position.Right}
        id={data.outPinId}
        isConnectable={false}
        style={{ ...HIDDEN_HANDLE, right: -BORDER }}
      />
    </div>
  );
}

export const RerouteNode = memo(RerouteDot);
