// The assistant's side panel. It stays mounted while hidden, so the conversation survives closing.
import { useEffect, useMemo, useRef, useState } from "react";
import { useAppStore } from "../store";
import { withoutAiTag } from "../workspace/aiTag";
import { loadFunctionText } from "./askAiContext";
import { applyAiBgl } from "./chatApply";
import { runChat, type ChatEntry, type ChatSink } from "./chatRun";
import { ChatMessageView } from "./ChatMessageView";
import { copyText } from "./copyText";
import { SEND_TO_CHAT_EVENT } from "./CopyOrChat";
import { loadAiSettings } from "./settings";
import { useChatWidth } from "./useChatWidth";
import { Isolated } from "../shared/Isolated";
import { useTextDraft } from "../shared/unsavedText";

const CHAT_INPUT_DRAFT = "chat:input";

const FOCUS_DELAY_MS = 80;

function SettingsPopover({
  label,
  onOpenSettings,
}: {
  label: string;
  onOpenSettings: () => void;
}) {
  return (
    <div className="absolute top-9 right-2 z-20 w-56 rounded-md border border-border2 bg-bg2 p-3 shadow-xl">
      <div className="tx-xs text-fg3">Active provider</div>
      <div className="mb-2 truncate tx-sm text-fg">{label}</div>
      <button
        type="button"
        onClick={onOpenSettings}
        className="tx-sm text-accent hover:underline"
      >
        Open Settings →
      </button>
    </div>
  );
}

export function AiChatPanel() {
  const chatOpen = useAppStore((s) => s.chatOpen);
  const toggleChat = useAppStore((s) => s.toggleChat);
  const activeFunctionId = useAppStore((s) => s.activeFunctionId);
  const functions = useAppStore((s) => s.functions);

  const [messages, setMessages] = useState<ChatEntry[]>([]);
  // A draft of the store's: a reload with it typed asks first, and a closed window keeps it.
  const [input, setInput] = useTextDraft(CHAT_INPUT_DRAFT);
  const [popover, setPopover] = useState<string | null>(null);
  const [attachedId, setAttachedId] = useState<string | null>(null);
  const [context, setContext] = useState<string | null>(null);
  const [applying, setApplying] = useState<string | null>(null);
  const [width, startResize] = useChatWidth();
  const nextId = useRef(0);
  const attaching = useRef<string | null>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const end = useRef<HTMLDivElement>(null);

  const sink: ChatSink = useMemo(
    () => ({
      append: (content) => {
        const id = ++nextId.current;
        setMessages((list) => [...list, { id, ...content }]);
        return id;
      },
      replace: (id, content) =>
        setMessages((list) =>
          list.map((m) => (m.id === id ? { id, ...content } : m)),
        ),
    }),
    [],
  );

  useEffect(() => {
    const onSend = (e: Event) => {
      const prompt: unknown = (e as CustomEvent).detail?.prompt;
      if (typeof prompt !== "string" || prompt === "") return;
      const s = useAppStore.getState();
      if (!s.chatOpen) s.toggleChat();
      setInput(prompt);
      window.setTimeout(() => field.current?.focus(), FOCUS_DELAY_MS);
    };
    window.addEventListener(SEND_TO_CHAT_EVENT, onSend);
    return () => window.removeEventListener(SEND_TO_CHAT_EVENT, onSend);
  }, []);

  useEffect(() => {
    end.current?.scrollIntoView({ behavior: "smooth" });
  }, [messages]);

  if (!chatOpen) return null;

  const attached = functions.find((f) => f.id === attachedId) ?? null;
  const attachedName = attached ? withoutAiTag(attached.name) : null;
  const openFunction = functions.find((f) => f.id === activeFunctionId);
  const provider = loadAiSettings().provider;

  const send = () => {
    const text = input.trim();
    if (!text) return;
    sink.append({ role: "user", text });
    setInput("");
    void runChat(
      text,
      attachedName !== null ? { name: attachedName, context } : null,
      sink,
    );
  };

  const attach = () => {
    const id = activeFunctionId;
    if (!id) return;
    attaching.current = id;
    setAttachedId(id);
    setContext(null);
    const name = withoutAiTag(functions.find((f) => f.id === id)?.name ?? "");
    // The same text the BGL tab and Ask AI give, written from the graph when nothing is cached.
    void loadFunctionText(id, name).then((text) => {
      // Only the latest attach may set the context.
      if (attaching.current === id) setContext(text);
    });
  };

  const detach = () => {
    attaching.current = null;
    setAttachedId(null);
    setContext(null);
  };

  const apply = async (bgl: string) => {
    const functionId = useAppStore.getState().activeFunctionId;
    if (!functionId) return;
    setApplying(bgl);
    try {
      await applyAiBgl(bgl, functionId, sink);
    } finally {
      setApplying(null);
    }
  };

  const togglePopover = () => {
    if (popover !== null) return setPopover(null);
    const s = loadAiSettings();
    setPopover(s.provider && s.model ? `${s.provider} · ${s.model}` : "—");
  };

  return (
    <aside
      aria-label="AI Chat"
      style={{ width }}
      className="relative flex h-full shrink-0 flex-col border-l border-border bg-bg2"
    >
      <div
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize chat"
        onMouseDown={startResize}
        className="absolute top-0 left-0 z-10 h-full w-1 cursor-col-resize hover:bg-accent/40"
      />
      <header className="relative flex h-10 shrink-0 items-center justify-between border-b border-border px-3">
        <span className="tx-md font-semibold text-fg">AI Chat</span>
        <div className="flex items-center gap-1">
          <button
            type="button"
            title="Settings"
            aria-label="Settings"
            aria-expanded={popover !== null}
            onClick={togglePopover}
            className="rounded px-1.5 text-fg3 hover:bg-bg3 hover:text-fg"
          >
            ⚙
          </button>
          <button
            type="button"
            aria-label="Close chat"
            onClick={toggleChat}
            className="rounded px-1.5 text-fg3 hover:bg-bg3 hover:text-fg"
          >
            ×
          </button>
        </div>
        {popover !== null && (
          <SettingsPopover
            label={popover}
            onOpenSettings={() => {
              useAppStore.getState().toggleSettings();
              setPopover(null);
            }}
          />
        )}
      </header>
      <div
        role="log"
        aria-label="Messages"
        className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-3"
      >
        {messages.length === 0 && (
          <p className="m-auto px-4 text-center tx-sm text-fg3">
            {attachedName !== null ? (
              <>
                Ask anything about "<Isolated text={attachedName} />
                ", or describe new logic to generate BGL
              </>
            ) : (
              "Ask anything, or use @ to attach a function for BGL generation"
            )}
          </p>
        )}
        {messages.map((m) => (
          <ChatMessageView
            key={m.id}
            message={m}
            provider={provider}
            canApply={activeFunctionId !== null}
            applying={m.bgl !== undefined && applying === m.bgl}
            onApply={apply}
            onCopy={(bgl) => copyText(bgl).catch(() => {})}
          />
        ))}
        <div ref={end} />
      </div>
      <div className="shrink-0 border-t border-border p-2">
        {attachedName !== null && (
          <div className="mb-1.5 flex w-fit max-w-full items-center gap-1 rounded-full border border-accent bg-accent/15 px-2 py-0.5 tx-xs text-accent">
            <Isolated text={attachedName} cut />
            <button
              type="button"
              title="Remove"
              aria-label="Remove"
              onClick={detach}
              className="hover:text-fg"
            >
              ×
            </button>
          </div>
        )}
        <div className="flex items-end gap-1.5">
          <button
            type="button"
            aria-label="Attach function"
            title={
              openFunction
                ? `Attach "${openFunction.name}"`
                : activeFunctionId
                  ? 'Attach ""'
                  : "Select a function first"
            }
            disabled={!activeFunctionId || activeFunctionId === attachedId}
            onClick={attach}
            className="rounded-md border border-border2 px-2 py-1 tx-sm text-fg2 hover:bg-bg3 disabled:opacity-40"
          >
            @
          </button>
          <textarea
            ref={field}
            aria-label="Message"
            rows={2}
            value={input}
            placeholder={
              attachedName !== null
                ? `Ask about ${attachedName}…`
                : "Ask anything, or @ to attach a function"
            }
            onChange={(e) => setInput(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter" && !e.shiftKey) {
                e.preventDefault();
                send();
              }
            }}
            className="min-w-0 flex-1 resize-none rounded-md border border-border2 bg-bg3 p-1.5 tx-base text-fg outline-none focus:border-accent"
          />
          <button
            type="button"
            aria-label="Send"
            disabled={input.trim() === ""}
            onClick={send}
            className="rounded-md bg-accent px-2.5 py-1 tx-sm font-semibold text-bg disabled:opacity-40"
          >
            ↑
          </button>
        </div>
      </div>
    </aside>
  );
}
