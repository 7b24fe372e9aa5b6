import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useAppStore, type AppState } from "../store";
import { isTextField } from "../shared/textField";
import { IMPORT_NAME_DRAFT, IMPORT_TEXT_DRAFT, ImportTool } from "./ImportTool";
import { NodeSearchPanel } from "./NodeSearchPanel";
import {
  ClearWaypointsIcon,
  FocusIcon,
  IdsIcon,
  ImportIcon,
  ResetIcon,
  SearchIcon,
  TooltipIcon,
  WireIcon,
} from "../shared/icons";

type PanelId = "import" | "bgl-library";

function dropImportText() {
  const { setDraft } = useAppStore.getState();
  setDraft(IMPORT_TEXT_DRAFT, undefined);
  setDraft(IMPORT_NAME_DRAFT, undefined);
}

const PANELS: { id: PanelId; label: string; icon: ReactNode }[] = [
  { id: "import", label: "Import BGL", icon: <ImportIcon /> },
  { id: "bgl-library", label: "Node Search", icon: <SearchIcon /> },
];

interface ToolButton {
  key: string;
  title: (s: AppState) => string;
  active: (s: AppState) => boolean;
  action: (s: AppState) => () => void;
  icon: ReactNode;
}

const never = () => false;

const BUTTONS: ToolButton[] = [
  {
    key: "tooltip",
    title: (s) =>
      s.canvasTooltipEnabled ? "Hide node tooltip" : "Show node tooltip",
    active: (s) => s.canvasTooltipEnabled,
    action: (s) => s.toggleCanvasTooltip,
    icon: <TooltipIcon />,
  },
  {
    key: "ids",
    title: () => "Show node IDs (for AI)",
    active: (s) => s.canvasShowIds,
    action: (s) => s.toggleCanvasShowIds,
    icon: <IdsIcon />,
  },
  {
    key: "wire",
    title: (s) =>
      s.canvasEdgeStyle === "step"
        ? "Switch to bezier wires"
        : "Switch to orthogonal wires",
    active: (s) => s.canvasEdgeStyle === "step",
    action: (s) => s.toggleCanvasEdgeStyle,
    icon: <WireIcon />,
  },
  {
    key: "focus",
    title: (s) =>
      s.canvasFocusMode
        ? "Exit focus mode"
        : "Focus mode — click a node to highlight neighbors",
    active: (s) => s.canvasFocusMode,
    action: (s) => s.toggleCanvasFocusMode,
    icon: <FocusIcon />,
  },
  {
    key: "reset",
    title: () => "Reset to UE5 positions",
    active: never,
    action: (s) => s.triggerCanvasReset,
    icon: <ResetIcon />,
  },
  {
    key: "clear-waypoints",
    title: () => "Clear all wire waypoints",
    active: never,
    action: (s) => s.triggerClearWaypoints,
    icon: <ClearWaypointsIcon />,
  },
];

function PreferenceButton({ button }: { button: ToolButton }) {
  const title = useAppStore(button.title);
  const active = useAppStore(button.active);
  const action = useAppStore(button.action);
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={button.active === never ? undefined : active}
      onClick={action}
      className={`flex h-9 w-9 items-center justify-center rounded-md ${
        active
          ? "bg-accent/20 text-accent"
          : "text-fg2 hover:bg-bg4 hover:text-fg"
      }`}
    >
      {button.icon}
    </button>
  );
}

function Panel({ id, onClose }: { id: PanelId; onClose: () => void }) {
  const label = PANELS.find((p) => p.id === id)!.label;
  return (
    <section
      role="dialog"
      aria-label={label}
      className="pointer-events-auto mb-2 flex h-[480px] max-h-full min-h-0 w-[720px] max-w-[calc(100%-16px)] flex-col overflow-hidden rounded-lg border border-border2 bg-bg2 shadow-2xl"
    >
      <header className="flex h-8 shrink-0 items-center justify-between border-b border-border px-3">
        <span className="text-fg2 tracking-wider [font-variant-caps:all-small-caps]">
          {label}
        </span>
        <button
          type="button"
          aria-label="Close"
          title="Close"
          onClick={onClose}
          className="text-fg2 hover:text-fg"
        >
          ×
        </button>
      </header>
      <div className="min-h-0 flex-1">
        {id === "import" ? <ImportTool /> : <NodeSearchPanel />}
      </div>
    </section>
  );
}

/**
 * Closes the open panel on Escape. In the import panel's text boxes Escape is the box's: the
 * panel holds the user's pasted text, where the search panel's box holds only a query.
 */
function useEscape(open: PanelId | null, close: () => void) {
  useEffect(() => {
    if (open === null) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      if (open === "import" && isTextField(e.target)) return;
      close();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open, close]);
}

/**
 * The bar of the Blueprints section, where its buttons act: it sits in its own strip under the
 * workspace, so it covers none of the canvas's controls or a text tab's lines, and its open
 * panel floats above that strip. Dialogs of the page dim it like the rest.
 */
export function CanvasToolbar() {
  const [open, setOpen] = useState<PanelId | null>(null);
  const section = useAppStore((s) => s.activeRailSection);
  const [panelSection, setPanelSection] = useState(section);
  const importHeld = useAppStore(
    (s) => IMPORT_TEXT_DRAFT in s.drafts || IMPORT_NAME_DRAFT in s.drafts,
  );
  // A panel belongs to the section it was opened in; the import panel holding typed text waits
  // for the user's return.
  if (section !== panelSection) {
    setPanelSection(section);
    if (!(open === "import" && importHeld)) setOpen(null);
  }
  // Closing the import panel is the user's discarding of its text.
  const close = useCallback(() => {
    if (open === "import") dropImportText();
    setOpen(null);
  }, [open]);
  const shown = section === "blueprints";
  // A panel waiting in another section is not shown, so Escape there is not about it.
  useEscape(shown ? open : null, close);
  if (!shown) return null;

  return (
    <>
      {open && (
        <div className="pointer-events-none relative z-30 col-start-1 row-start-1 flex flex-col items-center justify-end pt-2">
          <Panel key={open} id={open} onClose={close} />
        </div>
      )}
      <div className="col-start-1 row-start-2 flex justify-center border-t border-border px-2 py-1">
        <div
          role="toolbar"
          aria-label="Canvas toolbar"
          className="flex max-w-full flex-wrap items-center justify-center gap-1 rounded-xl border border-border2 bg-bg2 p-1"
        >
          {PANELS.map((p) => (
            <button
              key={p.id}
              type="button"
              title={p.label}
              aria-label={p.label}
              aria-pressed={open === p.id}
              onClick={() => (open === p.id ? close() : setOpen(p.id))}
              className={`flex h-10 w-10 items-center justify-center rounded-lg ${
                open === p.id
                  ? "bg-accent/20 text-accent"
                  : "text-fg2 hover:bg-bg4 hover:text-fg"
              }`}
            >
              {p.icon}
            </button>
          ))}
          <span className="mx-1 h-6 w-px bg-border2" aria-hidden="true" />
          {BUTTONS.map((b) => (
            <PreferenceButton key={b.key} button={b} />
          ))}
        </div>
      </div>
    </>
  );
}
