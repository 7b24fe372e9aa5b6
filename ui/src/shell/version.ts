/** The running version, from the one version in the build. */
export const APP_VERSION: string = __APP_VERSION__;

export const VERSION_FILE_URL = "https://wirevane.app/version.json";
export const PRODUCT_PAGE_URL = "https://wirevane.app";

/** The maker's version file; any key may be missing. */
export interface VersionFile {
  latest?: string;
  min_version?: string;
  download?: string;
}

/** True when version a is older than b in its first three numeric parts (missing or odd parts count 0). */
export function isVersionOlder(a: string, b: string): boolean {
  const parts = (v: string) => {
    const split = v.split(".");
    return [0, 1, 2].map((i) => {
      const n = Number(split[i]);
      return Number.isFinite(n) ? n : 0;
    });
  };
  const pa = parts(a);
  const pb = parts(b);
  for (let i = 0; i < 3; i++) {
    if (pa[i] !== pb[i]) return pa[i] < pb[i];
  }
  return false;
}

/** Reads the version file past the browser cache; rejects on any network or JSON failure. */
export async function fetchVersionFile(): Promise<VersionFile> {
  const response = await fetch(VERSION_FILE_URL, { cache: "no-store" });
  const value: unknown = await response.json();
  if (typeof value !== "object" || value === null) return {};
  const file = value as Record<string, unknown>;
  const text = (key: string) =>
    typeof file[key] === "string" ? (file[key] as string) : undefined;
  return {
    latest: text("latest"),
    min_version: text("min_version"),
    download: text("download"),
  };
}

/** The message for a version file, in the order of its conditions. */
export function updateMessage(
  file: VersionFile,
  running: string = APP_VERSION,
): string {
  if (file.min_version && isVersionOlder(running, file.min_version)) {
    return "⚠ This version is no longer supported. Please update immediately.";
  }
  if (file.latest && file.latest !== running) {
    return `v${file.latest} is available. ${file.download ? `↗ ${file.download}` : ""}`;
  }
  return "You are on the latest version.";
}
