import { useEffect, useState } from "react";
import { pingUe5Plugin } from "../api";
import { storedPluginPort } from "./pluginPort";

const PING_EVERY_MS = 5000;

/** Whether the editor plug-in answers; asked now and every 5 s, with the port read anew each time. */
export function usePluginStatus(): boolean {
  const [connected, setConnected] = useState(false);
  useEffect(() => {
    let live = true;
    const ping = () =>
      pingUe5Plugin(Number.parseInt(storedPluginPort(), 10)).then(
        (ok) => live && setConnected(ok === true),
        () => live && setConnected(false),
      );
    ping();
    const timer = window.setInterval(ping, PING_EVERY_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, []);
  return connected;
}
