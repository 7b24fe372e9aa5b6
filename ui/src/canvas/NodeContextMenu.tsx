import { useEffect, useRef, useState } from "react";
import { CopyOrChat } from "../ai/CopyOrChat";
import { useCopied } from "../shared/useCopied";
import { useUnsavedField } from "../shared/unsavedText";
import { nodeAiContext, type AiContextMode } from "./nodeAiContext";
import type { CanvasEdge, CanvasNode } from "./types";
import { dialogHoldsText } from "../store";

export interface NodeMenuState {
  nodeId: string;
  x: number;
  y: number;
}

const MODES: { mode: AiContextMode; label: string }[] = [
  { mode: "node", label: "This node only" },
  { mode: "direct", label: "Node + connections" },
  { mode: "upstream", label: "Node + upstream" },
];

/** The node's right-click menu: a question about it, with its neighbourhood, for the chat or the clipboard. */
export function NodeContextMenu({
  menu,
  nodes,
  edges,
  onClose,
}: {
  menu: NodeMenuState;
  nodes: CanvasNode[];
  edges: CanvasEdge[];
  onClose: () => void;
}) {
  const [mode, setMode] = useState<AiContextMode>("direct");
  const [question, setQuestion] = useState("");
  useUnsavedField({
    holdsText: () => question !== "",
    kept: () => ({ what: `Ask AI about a node`, text: question }),
  });
  const [copied, copy] = useCopied();
  const panel = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && close.current();
    const onPress = (e: MouseEvent) => {
      if (!panel.current?.contains(e.target as Node) && !dialogHoldsText())
        close.current();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("mousedown", onPress);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onPress);
    };
  }, []);

  const node = nodes.find((n) => n.id === menu.nodeId);
  const label =
    node?.type === "bp" && node.data.label ? node.data.label : "Node";
  const text = () => nodeAiContext(menu.nodeId, mode, nodes, edges, question);

  return (
    <div
      ref={panel}
      id="wv-node-ctx-menu"
      role="dialog"
      aria-label="Node menu"
      className="fixed z-[10000] flex w-[330px] flex-col gap-2 rounded-lg border border-border2 bg-bg2 p-3 shadow-[0_12px_32px_rgba(0,0,0,0.5)]"
      style={{
        left: Math.min(menu.x, window.innerWidth - 342),
        top: Math.min(menu.y, window.innerHeight - 320),
      }}
    >
      <div className="flex items-center justify-between">
        <span className="truncate tx-base font-semibold text-fg">{label}</span>
        <button
          type="button"
          aria-label="Close menu"
          onClick={onClose}
          className="px-1 text-fg3 hover:text-fg"
        >
          ×
        </button>
      </div>
      <div className="flex gap-1">
        {MODES.map((m) => (
          <button
            key={m.mode}
            type="button"
            aria-pressed={mode === m.mode}
            onClick={() => setMode(m.mode)}
            className={`flex-1 rounded border px-1.5 py-1 tx-xs ${
              mode === m.mode
                ? "border-accent bg-accent/15 text-accent"
                : "border-border2 text-fg2 hover:bg-bg3"
            }`}
          >
            {m.label}
          </button>
        ))}
      </div>
      <textarea
        autoFocus
        rows={4}
        value={question}
        placeholder="Ask a question about this node..."
        onChange={(e) => setQuestion(e.target.value)}
        onKeyDown={(e) => {
          // Typing here must not delete nodes or move the canvas.
          if (e.key !== "Escape") e.stopPropagation();
        }}
        className="resize-none rounded-md border border-border2 bg-bg3 p-2 tx-base text-fg outline-none focus:border-accent"
      />
      <CopyOrChat prompt={text} copied={copied} copy={copy} onSent={onClose} />
    </div>
  );
}
