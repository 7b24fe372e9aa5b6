// The page's address in a browser: the browser host refuses the token of an earlier start, and
// a new address pasted into the tab changes only its hash, which reloads nothing: the page takes
// up its token in place, keeping every text typed into it.
import {
  insideProgramWindow,
  invoke,
  onAddressRefused,
  onReachability,
  takeUpAddress,
} from "../api";
import { useAppStore } from "../store";

export function watchPageAddress(): void {
  if (insideProgramWindow()) return;
  onAddressRefused(() => useAppStore.getState().setAddressRefused(true));
  // Whether the program at this address answers at all.
  onReachability((why) => useAppStore.getState().setUnreachable(why));
  window.addEventListener("hashchange", () => {
    if (takeUpAddress()) useAppStore.getState().setAddressRefused(false);
    // Whether the program answers at the new address shows in its answer to a call: the page's
    // other calls may all wait for that, and the stream of events may come back only later.
    invoke("list_projects").catch(() => undefined);
  });
}
