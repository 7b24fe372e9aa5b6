import { useState, type ReactNode } from "react";
import { BlueprintCanvas } from "../canvas/BlueprintCanvas";
import {
  selectOpenFunction,
  selectOpenFunctionBlueprint,
  useAppStore,
} from "../store";
import { withoutAiTag } from "./aiTag";
import { BglView } from "./BglView";
import { ChatToggle } from "./ChatToggle";
import { FindBox, FindRow } from "./FindBox";
import { PseudocodeView } from "./PseudocodeView";
import { SendToUe5Dialog } from "./SendToUe5Dialog";
import { DataTableSlot } from "./slots/DataTableSlot";
import { DesignerSlot } from "./slots/DesignerSlot";
import { StatusBar } from "./StatusBar";
import { tabsShown } from "./tabs";
import type { FindState } from "./useFindBox";
import { usePluginStatus } from "./usePluginStatus";
import { VariablesView } from "./VariablesView";
import { Isolated } from "../shared/Isolated";

function Empty({ text }: { text: string }) {
  return (
    <div className="flex h-full items-center justify-center tx-base text-fg3">
      {text}
    </div>
  );
}

/** The Blueprints section: header, tabs, the active tab's view and the status bar. */
export function FunctionWorkspace({ find }: { find: FindState }) {
  const activeTab = useAppStore((s) => s.activeTab);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const blueprint = useAppStore((s) =>
    s.blueprints.find((b) => b.id === s.activeBlueprintId),
  );
  // Only a function whose record is loaded opens: an id that names no function shows nothing.
  const fn = useAppStore(selectOpenFunction);
  const fnBlueprint = useAppStore(selectOpenFunctionBlueprint);
  const graphRevision = useAppStore((s) => s.graphRevision);
  const functionId = fn?.id ?? null;
  const blueprintId = useAppStore((s) => s.activeBlueprintId);
  const connected = usePluginStatus();
  const [sending, setSending] = useState(false);

  const functionName = fn?.name ?? "";
  const blueprintName = blueprint?.name ?? "";
  // The header and everything sent name the open function's own Blueprint.
  const shownBlueprint = fn ? fnBlueprint : blueprint;
  const query = find.open ? find.query : null;
  // A text tab draws the find box in its own header, beside its copy button; the others in a
  // row above the view.
  const textTab =
    !!functionId && (activeTab === "bgl" || activeTab === "pseudo");
  const findShown = find.open && activeTab !== "canvas";

  let content: ReactNode;
  if (activeTab === "canvas" || activeTab === "bgl" || activeTab === "pseudo") {
    if (!functionId)
      content = <Empty text="Select a function from the sidebar" />;
    else if (activeTab === "canvas")
      content = (
        <div className="h-full bg-[radial-gradient(var(--color-border2)_1px,transparent_1px)] bg-[size:24px_24px]">
          <BlueprintCanvas
            key={graphRevision}
            functionId={functionId}
            functionName={functionName}
          />
        </div>
      );
    else {
      const View = activeTab === "bgl" ? BglView : PseudocodeView;
      content = (
        <View
          key={`${activeTab}:${graphRevision}`}
          functionId={functionId}
          functionName={functionName}
          blueprintName={fnBlueprint?.name ?? null}
          query={query}
          findBox={findShown && <FindBox find={find} />}
        />
      );
    }
  } else if (!blueprintId) {
    content = <Empty text="Select a blueprint from the sidebar" />;
  } else {
    const props = { blueprintId, blueprintName, query };
    content =
      activeTab === "vars" ? (
        <VariablesView {...props} />
      ) : activeTab === "datatable" ? (
        <DataTableSlot {...props} />
      ) : (
        <DesignerSlot {...props} />
      );
  }

  return (
    <section aria-label="Blueprints" className="flex h-full min-h-0 flex-col">
      <header className="flex h-10 shrink-0 items-center gap-3 border-b border-border px-4">
        <h1 className="flex min-w-0 flex-1 tx-md font-semibold whitespace-nowrap text-fg">
          {shownBlueprint || fn ? (
            <>
              {shownBlueprint && (
                <Isolated
                  text={shownBlueprint.name}
                  cut
                  className="max-w-[50%]"
                />
              )}
              {shownBlueprint && fn && (
                <span className="shrink-0 px-1.5 text-fg3">/</span>
              )}
              {fn && <Isolated text={fn.name} cut className="text-accent" />}
            </>
          ) : (
            <span className="text-fg3">Select a function to start</span>
          )}
        </h1>
        {functionId && (
          <span className="flex shrink-0 items-center gap-1.5 tx-sm whitespace-nowrap text-fg2">
            <span className="h-1.5 w-1.5 rounded-full bg-green" />
            Saved
          </span>
        )}
        <ChatToggle />
        {functionId && (
          <button
            type="button"
            onClick={() => setSending(true)}
            className="shrink-0 rounded-md bg-accent px-2.5 py-0.5 tx-sm font-semibold whitespace-nowrap text-bg hover:opacity-90"
          >
            Apply to UE5
          </button>
        )}
      </header>
      <nav
        role="tablist"
        aria-label="Function tabs"
        className="flex h-8 shrink-0 items-end gap-0.5 overflow-x-auto border-b border-border px-2"
      >
        {tabsShown(blueprint).map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={t.id === activeTab}
            onClick={() => setActiveTab(t.id)}
            className={`shrink-0 border-b-2 px-2 pb-1.5 tx-sm whitespace-nowrap ${
              t.id === activeTab
                ? "border-accent text-fg"
                : "border-transparent text-fg2 hover:text-fg"
            }`}
          >
            {t.label}
          </button>
        ))}
      </nav>
      {findShown && !textTab && <FindRow find={find} />}
      <div className="relative min-h-0 flex-1">{content}</div>
      <StatusBar connected={connected} fn={fn} />
      {sending && fn && (
        <SendToUe5Dialog
          functionId={functionId}
          blueprintName={fnBlueprint?.name ?? ""}
          functionName={withoutAiTag(functionName)}
          onClose={() => setSending(false)}
        />
      )}
    </section>
  );
}
