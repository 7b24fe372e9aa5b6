// Who is wired to whom on the canvas, read once for the tooltips and the node menu.
import { canvasBglId } from "./flowNodes";
import type { CanvasEdge, CanvasNode } from "./types";

const pinKey = (nodeId: string, pinId: string | null | undefined) =>
  `${nodeId}\n${pinId ?? ""}`;

export class CanvasWiring {
  private readonly byId = new Map<string, CanvasNode>();
  private readonly ids = new Map<string, string>();
  private readonly labels = new Map<string, string>();
  private readonly incoming = new Map<string, CanvasEdge>();
  private readonly outgoing = new Map<string, CanvasEdge[]>();

  constructor(nodes: CanvasNode[], edges: CanvasEdge[]) {
    for (const node of nodes) {
      this.byId.set(node.id, node);
      if (node.type === "bp") {
        if (node.data.label)
          this.ids.set(
            node.id,
            canvasBglId(node.data.label, node.data.nodeIndex),
          );
        for (const pin of [...node.data.inputs, ...node.data.outputs])
          this.labels.set(pinKey(node.id, pin.id), pin.label);
      }
    }
    for (const edge of edges) {
      this.incoming.set(pinKey(edge.target, edge.targetHandle), edge);
      const key = pinKey(edge.source, edge.sourceHandle);
      const list = this.outgoing.get(key);
      if (list) list.push(edge);
      else this.outgoing.set(key, [edge]);
    }
  }

  node(id: string): CanvasNode | undefined {
    return this.byId.get(id);
  }

  /** A node's canvas id; empty for a node that cannot be resolved or has none. */
  bglId(nodeId: string): string {
    return this.ids.get(nodeId) ?? "";
  }

  sourceLabel(edge: CanvasEdge): string {
    return this.labels.get(pinKey(edge.source, edge.sourceHandle)) ?? "";
  }

  targetLabel(edge: CanvasEdge): string {
    return this.labels.get(pinKey(edge.target, edge.targetHandle)) ?? "";
  }

  /** The wire into an input; the last one met wins. */
  into(nodeId: string, pinId: string): CanvasEdge | undefined {
    return this.incoming.get(pinKey(nodeId, pinId));
  }

  from(nodeId: string, pinId: string): CanvasEdge[] {
    return this.outgoing.get(pinKey(nodeId, pinId)) ?? [];
  }
}

/** "Id.pin", or the id alone when the pin has no label. */
export const pinRef = (id: string, label: string) =>
  label ? `${id}.${label}` : id;
