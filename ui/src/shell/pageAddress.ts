// The page's address in a browser: the browser host refuses the token of an earlier start, and
// a new address pasted into the tab changes only its hash, which reloads nothing by itself.
import {
  insideProgramWindow,
  onAddressRefused,
  onReachability,
  tokenFromLocation,
} from "../api";
import { useAppStore } from "../store";

export function watchPageAddress(): void {
  if (insideProgramWindow()) return;
  onAddressRefused(() => useAppStore.getState().refuseAddress());
  // Whether the program at this address answers at all.
  onReachability((why) => useAppStore.getState().setUnreachable(why));
  const token = tokenFromLocation();
  window.addEventListener("hashchange", () => {
    if (tokenFromLocation() !== token) window.location.reload();
  });
}
