import { useEffect, useState, type ReactNode } from "react";
import { invoke } from "../api";
import {
  APP_VERSION,
  PRODUCT_PAGE_URL,
  fetchVersionFile,
  isVersionOlder,
} from "./version";

/** Replaces the whole application when the maker no longer supports this version. */
export function UpdateGate({ children }: { children: ReactNode }) {
  const [blocked, setBlocked] = useState(false);

  useEffect(() => {
    let live = true;
    fetchVersionFile().then(
      (file) => {
        if (
          live &&
          file.min_version &&
          isVersionOlder(APP_VERSION, file.min_version)
        )
          setBlocked(true);
      },
      // Offline or no usable answer: the application stays usable, without a word.
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  if (!blocked) return <>{children}</>;
  return (
    <div className="fixed inset-0 flex items-center justify-center bg-black/60">
      <div
        role="alertdialog"
        aria-label="Update Required"
        className="w-[420px] rounded-xl border border-border2 bg-bg2 p-6 text-center"
      >
        <h1 className="mb-2 text-[18px] font-semibold text-fg">
          Update Required
        </h1>
        <p className="mb-5 tx-md text-fg2">
          This version of Wirevane is no longer supported. Please update to
          continue.
        </p>
        <button
          type="button"
          onClick={() => invoke("open_url", { url: PRODUCT_PAGE_URL })}
          className="rounded-md bg-accent px-4 py-2 tx-md font-semibold text-bg hover:opacity-90"
        >
          Download Update
        </button>
      </div>
    </div>
  );
}
