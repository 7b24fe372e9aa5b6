/** In place of the workspace while the browser host refuses this page's token. */
export function RefusedAddress() {
  return (
    <div
      role="alert"
      className="flex min-h-0 flex-1 flex-col items-center justify-center gap-3 p-8 text-center"
    >
      <h1 className="tx-lg font-semibold text-fg">
        This address is from an earlier start of Wirevane
      </h1>
      <p className="max-w-xl tx-base text-fg2">
        Wirevane has started again since this page was opened, and it answers
        only the address of its current start. Nothing is lost: open the address
        it printed when it started, the line that begins "[Wirevane] page at
        http://127.0.0.1:", or paste it into this tab.
      </p>
    </div>
  );
}
