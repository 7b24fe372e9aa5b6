import { useEffect, useState } from "react";
import { loadServerConfig, saveServerConfig } from "../api";
import { writeStored } from "../store";
import type { ServerConfig } from "../types/plugin";
import { storedPluginPort } from "../workspace/pluginPort";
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

/** The plug-in's port, kept in the page's storage; leaving it unchanged writes nothing. */
function PluginPortField() {
  const [text, setText] = useState(storedPluginPort);
  return (
    <input
      aria-label="Plugin port"
      type="number"
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        if (text !== storedPluginPort()) writeStored("wv_plugin_port", text);
      }}
      className={`${inputClass} w-24`}
    />
  );
}

/** What the server-port row says under its field: a failure, or that a restart is due. */
function serverPortNote(config: ServerConfig | null, problem: string): string {
  if (problem) return problem;
  if (config && config.server_port !== config.listening_port)
    return `Restart Wirevane to listen on port ${config.server_port}; it listens on ${config.listening_port} until then.`;
  return "";
}

/**
 * The plug-in server's port as config.json holds it, read from the program: the port it listens
 * on, or the one it will listen on after a restart. Leaving the field unchanged writes nothing.
 */
function ServerPortSetting() {
  const [config, setConfig] = useState<ServerConfig | null>(null);
  const [text, setText] = useState("");
  const [problem, setProblem] = useState("");

  useEffect(() => {
    let live = true;
    loadServerConfig().then(
      (answer) => {
        if (!live) return;
        setConfig(answer);
        setText(String(answer.server_port));
      },
      (e) => live && setProblem(`Could not read the server port: ${e}`),
    );
    return () => {
      live = false;
    };
  }, []);

  const leave = () => {
    if (!config) return;
    const port = serverPortFrom(text);
    if (port === config.server_port) {
      setProblem("");
      return;
    }
    if (port === null) {
      setText(String(config.server_port));
      setProblem(
        `Not saved: the port must be a number from 1024 to 65535; config.json keeps ${config.server_port}.`,
      );
      return;
    }
    saveServerConfig(port).then(
      () => {
        setConfig((c) => c && { ...c, server_port: port });
        setProblem("");
      },
      (e) => setProblem(`Could not save config.json: ${e}`),
    );
  };

  const note = serverPortNote(config, problem);
  return (
    <>
      <SettingRow
        label="Server port"
        description="Port Wirevane listens on for data from UE5. Must match 'Server URL' in UE5 Project Settings → Wirevane. Restart required."
      >
        <input
          aria-label="Server port"
          type="number"
          value={text}
          disabled={!config}
          onChange={(e) => setText(e.target.value)}
          onBlur={leave}
          className={`${inputClass} w-24`}
        />
      </SettingRow>
      {note && (
        <p role="status" className="pb-3 tx-sm text-fg2">
          {note}
        </p>
      )}
    </>
  );
}

export function ServerSettings() {
  const [checking, setChecking] = useState(false);
  const [message, setMessage] = useState("");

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
      <ServerPortSetting />

      <SectionHeading>UE5 Plugin</SectionHeading>
      <SettingRow
        label="Plugin port"
        description="Port the UE5 plugin listens on for commands from Wirevane. Must match 'Plugin Server Port' in UE5 Project Settings → Wirevane. Restart UE5 after changing."
      >
        <PluginPortField />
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
