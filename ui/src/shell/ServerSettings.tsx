import { useState } from "react";
import { saveServerConfig } from "../api";
import { readStored, writeStored } from "../store";
import {
  ActionButton,
  SectionHeading,
  SettingRow,
  inputClass,
} from "./settingsControls";
import { fetchVersionFile, updateMessage } from "./version";

/** The decimal number at the start of the text when it is a usable port for the server. */
export function serverPortFrom(text: string): number | null {
  const port = parseInt(text, 10);
  return port >= 1024 && port <= 65535 ? port : null;
}

function PortField({
  label,
  storageKey,
  fallback,
  onSave,
}: {
  label: string;
  storageKey: string;
  fallback: string;
  onSave?: (text: string) => void;
}) {
  const [text, setText] = useState(() => readStored(storageKey) ?? fallback);
  return (
    <input
      aria-label={label}
      type="number"
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        writeStored(storageKey, text);
        onSave?.(text);
      }}
      className={`${inputClass} w-24`}
    />
  );
}

export function ServerSettings() {
  const [checking, setChecking] = useState(false);
  const [message, setMessage] = useState("");

  const sendServerPort = (text: string) => {
    const port = serverPortFrom(text);
    if (port !== null) saveServerConfig(port).catch(() => {});
  };

  const check = async () => {
    setMessage("");
    setChecking(true);
    try {
      setMessage(updateMessage(await fetchVersionFile()));
    } catch {
      setMessage("Could not check for updates. Please try again.");
    } finally {
      setChecking(false);
    }
  };

  return (
    <div>
      <SectionHeading>Wirevane Server</SectionHeading>
      <SettingRow
        label="Server port"
        description="Port Wirevane listens on for data from UE5. Must match 'Server URL' in UE5 Project Settings → Wirevane. Restart required."
      >
        <PortField
          label="Server port"
          storageKey="wv_server_port"
          fallback="7823"
          onSave={sendServerPort}
        />
      </SettingRow>

      <SectionHeading>UE5 Plugin</SectionHeading>
      <SettingRow
        label="Plugin port"
        description="Port the UE5 plugin listens on for commands from Wirevane. Must match 'Plugin Server Port' in UE5 Project Settings → Wirevane. Restart UE5 after changing."
      >
        <PortField
          label="Plugin port"
          storageKey="wv_plugin_port"
          fallback="7421"
        />
      </SettingRow>

      <SectionHeading>Updates</SectionHeading>
      <div className="py-3">
        <ActionButton onClick={check} disabled={checking}>
          {checking ? "Checking…" : "Check for updates"}
        </ActionButton>
        {message && (
          <p role="status" className="mt-2 tx-sm break-all text-fg2">
            {message}
          </p>
        )}
      </div>
    </div>
  );
}
