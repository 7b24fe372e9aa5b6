// The reference for the canvas benchmark: the same canvas library drawing a function's nodes
// and wires with its own default nodes and nothing else. It asks the program for the graph
// through the same command as the real page.
import { ReactFlow, type Edge, type Node } from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { useEffect, useState } from "react";
import { createRoot } from "react-dom/client";

interface Plain {
  nodes: { id: string; x: number; y: number; name: string }[];
  edges: { id: string; from: string; to: string }[];
}

interface StoredGraph {
  nodes: { id: string; x: number; y: number; name: string }[];
  edges: { id: string; from_node: string; to_node: string }[];
}

declare global {
  interface Window {
    bareOpen: (functionId: string, plain?: Plain) => Promise<void>;
    bareClear: () => void;
  }
}

const token = new URLSearchParams(location.hash.slice(1)).get("token") ?? "";

async function functionGraph(functionId: string): Promise<StoredGraph> {
  const response = await fetch("/ipc/get_function_graph", {
    method: "POST",
    headers: {
      Authorization: `Bearer ${token}`,
      "Content-Type": "application/json",
    },
    body: JSON.stringify({ functionId }),
  });
  return response.json();
}

interface Shown {
  key: number;
  nodes: Node[];
  edges: Edge[];
}

function Bare() {
  const [shown, setShown] = useState<Shown>({ key: 0, nodes: [], edges: [] });
  useEffect(() => {
    // A graph drawn from editor text comes as the plain list the benchmark parsed itself.
    window.bareOpen = async (functionId, plain) => {
      const graph = await functionGraph(functionId);
      const src: Plain = plain ?? {
        nodes: graph.nodes,
        edges: graph.edges.map((e, i) => ({
          id: `e${i}`,
          from: e.from_node,
          to: e.to_node,
        })),
      };
      setShown((s) => ({
        key: s.key + 1,
        nodes: src.nodes.map((n) => ({
          id: n.id,
          position: { x: n.x, y: n.y },
          data: { label: n.name },
        })),
        edges: src.edges.map((e) => ({
          id: e.id,
          source: e.from,
          target: e.to,
        })),
      }));
    };
    window.bareClear = () =>
      setShown((s) => ({ key: s.key + 1, nodes: [], edges: [] }));
  }, []);
  return (
    <ReactFlow
      key={shown.key}
      defaultNodes={shown.nodes}
      defaultEdges={shown.edges}
      fitView
      minZoom={0.05}
    />
  );
}

createRoot(document.getElementById("root")!).render(<Bare />);
