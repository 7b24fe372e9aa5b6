import { useAppStore } from "../store";

/** The "AI Chat" button of the workspace headers; highlighted while the chat is open. */
export function ChatToggle() {
  const chatOpen = useAppStore((s) => s.chatOpen);
  const toggleChat = useAppStore((s) => s.toggleChat);
  return (
    <button
      type="button"
      aria-pressed={chatOpen}
      onClick={toggleChat}
      className={`shrink-0 rounded-md border px-2.5 py-0.5 tx-sm whitespace-nowrap ${
        chatOpen
          ? "border-accent bg-accent/15 text-accent"
          : "border-border2 text-fg2 hover:bg-bg3 hover:text-fg"
      }`}
    >
      AI Chat
    </button>
  );
}
