import type { ChatEntry } from "./chatRun";
import { Isolated } from "../shared/Isolated";

const LABEL_CLASS = "mb-0.5 tx-xs font-semibold text-fg3";

function Spinner() {
  return (
    <span
      aria-hidden="true"
      className="mr-1.5 inline-block h-3 w-3 animate-spin rounded-full border-2 border-fg3 border-t-transparent align-middle"
    />
  );
}

/** One message. Answers are untrusted: text, the BGL block included, is rendered as text. */
export function ChatMessageView({
  message,
  provider,
  canApply,
  applying,
  onApply,
  onCopy,
}: {
  message: ChatEntry;
  provider: string;
  canApply: boolean;
  applying: boolean;
  onApply: (bgl: string) => void;
  onCopy: (bgl: string) => void;
}) {
  const label =
    message.role === "user"
      ? "You"
      : message.role === "system"
        ? "Wirevane"
        : provider;
  const { bgl } = message;
  return (
    <div
      data-message-role={message.role}
      className={message.role === "user" ? "self-end" : ""}
    >
      <div className={LABEL_CLASS}>{label}</div>
      {bgl !== undefined ? (
        <div className="rounded-md border border-border bg-bg3">
          {/* As written, not highlighted: the highlighter draws "->" as an arrow, and text
              selected here by hand must stay valid BGL. */}
          <pre
            aria-label="BGL"
            className="max-h-[240px] overflow-auto p-2 font-mono tx-xs whitespace-pre text-fg"
          >
            {bgl}
          </pre>
          <div className="flex gap-2 border-t border-border p-1.5">
            <button
              type="button"
              disabled={!canApply || applying}
              onClick={() => onApply(bgl)}
              className="rounded border border-accent px-2 py-0.5 tx-xs text-accent hover:bg-accent/15 disabled:opacity-40"
            >
              {applying ? (
                <>
                  <Spinner /> Applying…
                </>
              ) : (
                "↓ Apply to Canvas"
              )}
            </button>
            <button
              type="button"
              onClick={() => onCopy(bgl)}
              className="rounded border border-border2 px-2 py-0.5 tx-xs text-fg2 hover:bg-bg4"
            >
              Copy
            </button>
          </div>
          {message.model && (
            <div className="px-2 pb-1 tx-xs text-fg3">{message.model}</div>
          )}
        </div>
      ) : (
        <div
          className={`rounded-md px-2.5 py-1.5 whitespace-pre-wrap break-words ${
            message.role === "system"
              ? "tx-xs text-fg2 italic"
              : message.role === "user"
                ? "bg-accent/15 tx-base text-fg"
                : "bg-bg3 tx-base text-fg"
          }`}
        >
          {message.loading && <Spinner />}
          <Isolated text={message.text} />
        </div>
      )}
    </div>
  );
}
