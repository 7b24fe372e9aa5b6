// The two ways out of a prompt built for the assistant: the clipboard, or the chat panel.

/** The event the chat panel listens for; its detail is `{ prompt }`. */
export const SEND_TO_CHAT_EVENT = "wv-send-to-chat";

/** Opens the chat with the prompt in its input. */
export function sendToChat(prompt: string): void {
  window.dispatchEvent(
    new CustomEvent(SEND_TO_CHAT_EVENT, { detail: { prompt } }),
  );
}

export function CopyOrChat({
  prompt,
  copied,
  copy,
  onSent,
}: {
  prompt: () => string;
  copied: boolean;
  copy: (text: string) => void;
  onSent: () => void;
}) {
  return (
    <div className="flex justify-end gap-2">
      <button
        type="button"
        onClick={() => copy(prompt())}
        className="rounded-md border border-border2 px-3 py-1 tx-sm text-fg2 hover:bg-bg3"
      >
        {copied ? "✓ Copied!" : "Copy"}
      </button>
      <button
        type="button"
        onClick={() => {
          sendToChat(prompt());
          onSent();
        }}
        className="rounded-md bg-accent px-3 py-1 tx-sm font-semibold text-bg"
      >
        → Chat
      </button>
    </div>
  );
}
