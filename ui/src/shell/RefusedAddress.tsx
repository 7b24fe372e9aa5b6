/**
 * Above the views while the browser host refuses this page's token. The views stay as they are,
 * with every text typed into them, until the new address is pasted into the tab.
 */
export function RefusedAddress() {
  return (
    <div
      role="alert"
      className="flex shrink-0 flex-col gap-1 border-b border-border bg-bg3 px-4 py-2.5"
    >
      <h1 className="tx-md font-semibold text-orange">
        This address is from an earlier start of Wirevane
      </h1>
      <p className="tx-base text-fg2">
        Wirevane has started again since this page was opened, and it answers
        only the address of its current start. To go on, open the address it
        printed when it started, the line that begins "[Wirevane] page at
        http://127.0.0.1:", or paste it into this tab: pasted here, it keeps
        what this page shows and what you typed, and a save then stores it.
      </p>
    </div>
  );
}
