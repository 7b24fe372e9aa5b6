// "↓ Apply to Canvas": the answer's BGL replaces the graph of the function open in the workspace.
import { applyBglToCanvas } from "../api";
import { triggerAutoExport } from "../export/autoExport";
import { unreadNote } from "../bgl/bglFormat";
import { reloadFunctionsBeside } from "../sidebar/catalogLoads";
import { readAiBgl, toApplyGraph } from "./aiBgl";
import type { ChatSink } from "./chatRun";

export async function applyAiBgl(
  bgl: string,
  functionId: string,
  sink: Pick<ChatSink, "append">,
): Promise<void> {
  const { graph, unread } = readAiBgl(bgl);
  if (graph.nodes.length === 0) {
    sink.append({
      role: "system",
      text: "⚠ Could not parse any nodes from the BGL.",
    });
    return;
  }
  const { nodes, edges } = toApplyGraph(graph);
  try {
    // No text is sent: the function's cached BGL becomes empty, so its BGL tab writes it anew.
    await applyBglToCanvas(functionId, nodes, edges);
  } catch (error) {
    sink.append({ role: "system", text: `Apply failed: ${String(error)}` });
    return;
  }
  triggerAutoExport(functionId, (note) =>
    sink.append({ role: "system", text: `Automatic export: ${note}` }),
  );
  // The status bar counts the nodes of the stored list, which this apply has just changed.
  reloadFunctionsBeside(functionId).catch((error) =>
    console.error("Reloading the functions failed:", error),
  );
  window.dispatchEvent(
    new CustomEvent("wv-reset-canvas", { detail: { functionId } }),
  );
  const applied = `Applied ${graph.nodes.length} nodes to canvas`;
  sink.append({
    role: "system",
    text:
      unread.length === 0
        ? `✓ ${applied}.`
        : `⚠ ${applied}; ${unreadNote(unread)}`,
  });
}
