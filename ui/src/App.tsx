import { useAppStore } from "./store";
import { AiChatPanel } from "./ai/AiChatPanel";
import { CanvasToolbar } from "./import/CanvasToolbar";
import { ActivityRail } from "./shell/ActivityRail";
import { GlobalContextMenu } from "./shell/GlobalContextMenu";
import { ChevronIcon } from "./shared/icons";
import { MainArea } from "./shell/MainArea";
import { NewCardDialog } from "./planning/NewCardDialog";
import { PathPrompt } from "./shell/PathPrompt";
import { RefusedAddress } from "./shell/RefusedAddress";
import { KeptTexts } from "./shell/KeptTexts";
import { SettingsDrawer } from "./shell/SettingsDrawer";
import { Sidebar } from "./sidebar/Sidebar";
import { TitleBar } from "./shell/TitleBar";
import { UpdateGate } from "./shell/UpdateGate";
import { useGlobalShortcuts } from "./shell/shortcuts";
import { useUnloadWarning } from "./shell/unloadWarning";
import { useSidebarWidth } from "./shell/sidebarWidth";

// The tab overlaps the rail's edge by 4 pixels and the sidebar's by 8.
const TOGGLE_LEFT = 44;

function SidebarToggle({ width }: { width: number }) {
  const collapsed = useAppStore((s) => s.sidebarCollapsed);
  const toggleSidebar = useAppStore((s) => s.toggleSidebar);
  const label = collapsed ? "Show sidebar (Ctrl+B)" : "Hide sidebar (Ctrl+B)";
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={toggleSidebar}
      // A press here must not start a resize of the sidebar.
      onMouseDown={(e) => e.stopPropagation()}
      style={{ left: collapsed ? TOGGLE_LEFT : TOGGLE_LEFT + width - 8 }}
      className={`absolute top-1/2 z-10 flex h-8 w-4 -translate-y-1/2 items-center justify-center rounded-r-md border border-l-0 border-border2 bg-bg3 text-fg2 hover:opacity-100 ${
        collapsed ? "opacity-50" : "opacity-40"
      }`}
    >
      <ChevronIcon left={!collapsed} />
    </button>
  );
}

export function App() {
  const collapsed = useAppStore((s) => s.sidebarCollapsed);
  const refused = useAppStore((s) => s.addressRefused);
  const [width, startResize] = useSidebarWidth();
  useGlobalShortcuts();
  useUnloadWarning();

  return (
    <UpdateGate>
      <GlobalContextMenu />
      <div className="flex h-full w-full flex-col">
        <TitleBar />
        {/* Above the views, which stay as they are: what they hold is saved once the new address is in. */}
        {refused && <RefusedAddress />}
        <KeptTexts />
        <div className="relative flex min-h-0 flex-1">
          <ActivityRail />
          <aside
            aria-label="Sidebar"
            hidden={collapsed}
            style={{ width: collapsed ? 0 : width }}
            className="relative shrink-0 border-r border-border bg-bg2"
          >
            <Sidebar />
            <div
              role="separator"
              aria-orientation="vertical"
              aria-label="Resize sidebar"
              onMouseDown={startResize}
              className="absolute top-0 right-0 h-full w-1 cursor-col-resize hover:bg-accent/40"
            />
          </aside>
          <SidebarToggle width={width} />
          <main className="grid min-w-0 flex-1 grid-cols-1 grid-rows-[minmax(0,1fr)_auto] bg-bg">
            <div className="relative col-start-1 row-start-1 min-h-0">
              <MainArea />
            </div>
            <CanvasToolbar />
          </main>
          <AiChatPanel />
        </div>
      </div>
      <SettingsDrawer />
      <NewCardDialog />
      <PathPrompt />
    </UpdateGate>
  );
}
