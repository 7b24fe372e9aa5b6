import { useEffect, useState } from "react";
import { openDialog } from "../api";
import { ExportImportPanel } from "../export/ExportImportPanel";
import { EXPORT_DIR_KEY } from "../export/exportKeys";
import { readStored, removeStored, useAppStore, writeStored } from "../store";
import {
  applyFontSize,
  applyTheme,
  storedFontSize,
  storedTheme,
  type FontSize,
  type Theme,
} from "./appearance";
import {
  SectionHeading,
  SegmentedSetting,
  SettingRow,
  Switch,
} from "./settingsControls";

export function GeneralSettings() {
  // Any stored style other than "step" draws as bezier.
  const edgeStyle = useAppStore((s) =>
    s.canvasEdgeStyle === "step" ? "step" : "bezier",
  );
  const toggleEdgeStyle = useAppStore((s) => s.toggleCanvasEdgeStyle);
  const tooltips = useAppStore((s) => s.canvasTooltipEnabled);
  const toggleTooltips = useAppStore((s) => s.toggleCanvasTooltip);
  const activeProjectId = useAppStore((s) => s.activeProjectId);
  const [theme, setTheme] = useState<Theme>(storedTheme);
  const [fontSize, setFontSize] = useState<FontSize>(storedFontSize);
  const [exportDir, setExportDir] = useState(
    () => readStored(EXPORT_DIR_KEY) ?? "",
  );

  // Stored and applied whenever the tab opens, which happens at page start.
  useEffect(() => applyTheme(theme), [theme]);
  useEffect(() => applyFontSize(fontSize), [fontSize]);

  const browse = async () => {
    try {
      const chosen = await openDialog({
        directory: true,
        multiple: false,
        title: "Select projects folder",
      });
      if (typeof chosen !== "string") return;
      writeStored(EXPORT_DIR_KEY, chosen);
      setExportDir(chosen);
    } catch {
      // A dialog that fails changes nothing.
    }
  };
  const clear = () => {
    removeStored(EXPORT_DIR_KEY);
    setExportDir("");
  };

  return (
    <div>
      <SectionHeading>Appearance</SectionHeading>
      <SegmentedSetting
        label="Theme"
        value={theme}
        onChange={setTheme}
        options={[
          { value: "system", label: "System" },
          { value: "dark", label: "Dark" },
          { value: "light", label: "Light" },
        ]}
      />
      <SegmentedSetting
        label="Font size"
        value={fontSize}
        onChange={setFontSize}
        options={[
          { value: "sm", label: "S" },
          { value: "md", label: "M" },
          { value: "lg", label: "L" },
        ]}
      />

      <SectionHeading>Canvas</SectionHeading>
      <SegmentedSetting
        label="Edge style"
        description="How Blueprint wires are drawn"
        value={edgeStyle}
        onChange={(v) => {
          if (v !== edgeStyle) toggleEdgeStyle();
        }}
        options={[
          { value: "bezier", label: "Bezier" },
          { value: "step", label: "Step" },
        ]}
      />
      <SettingRow
        label="Node tooltips"
        description="Show hover tooltip on canvas nodes"
      >
        <Switch label="Node tooltips" on={tooltips} onToggle={toggleTooltips} />
      </SettingRow>

      <SectionHeading>Export</SectionHeading>
      <SettingRow
        label="Export directory"
        description="Default folder for exported files"
      >
        <button
          type="button"
          onClick={browse}
          className="rounded-md border border-border2 bg-bg3 px-2.5 py-1 tx-sm text-fg hover:bg-bg4"
        >
          Browse…
        </button>
        {exportDir && (
          <button
            type="button"
            title="Clear"
            aria-label="Clear"
            onClick={clear}
            className="px-1 text-fg3 hover:text-red"
          >
            ✕
          </button>
        )}
      </SettingRow>
      {exportDir ? (
        <div title={exportDir} className="truncate font-mono tx-xs text-fg2">
          {exportDir}
        </div>
      ) : (
        <div className="tx-xs text-fg3 italic">Not set — using default</div>
      )}
      <ExportImportPanel
        exportDir={exportDir}
        activeProjectId={activeProjectId}
      />
    </div>
  );
}
