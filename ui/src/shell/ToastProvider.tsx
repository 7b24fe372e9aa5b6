import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";

export type ToastKind = "success" | "error" | "info";

interface Toast {
  id: number;
  message: string;
  kind: ToastKind;
}

interface ToastApi {
  show: (message: string, kind?: ToastKind) => void;
}

const TOAST_MS = 3000;

const KINDS: Record<
  ToastKind,
  { icon: string; color: string; border: string }
> = {
  success: {
    icon: "✓",
    color: "var(--color-green)",
    border: "rgba(74,222,128,0.3)",
  },
  error: {
    icon: "✕",
    color: "var(--color-red)",
    border: "rgba(248,113,113,0.3)",
  },
  info: {
    icon: "ℹ",
    color: "var(--color-accent)",
    border: "rgba(99,179,237,0.3)",
  },
};

const ToastContext = createContext<ToastApi | null>(null);

// One counter for the whole page, so ids stay unique across providers and remounts.
let nextToastId = 1;

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());

  const dismiss = useCallback((id: number) => {
    clearTimeout(timers.current.get(id));
    timers.current.delete(id);
    setToasts((list) => list.filter((t) => t.id !== id));
  }, []);

  const show = useCallback(
    (message: string, kind: ToastKind = "success") => {
      const id = nextToastId++;
      setToasts((list) => [...list, { id, message, kind }]);
      timers.current.set(
        id,
        setTimeout(() => dismiss(id), TOAST_MS),
      );
    },
    [dismiss],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);

  const api = useMemo(() => ({ show }), [show]);

  return (
    <ToastContext.Provider value={api}>
      {children}
      <div className="pointer-events-none fixed bottom-6 left-1/2 z-[9999] flex -translate-x-1/2 flex-col items-center gap-2">
        {toasts.map((t) => (
          <div
            key={t.id}
            role="status"
            onClick={() => dismiss(t.id)}
            className="pointer-events-auto flex animate-toast-in cursor-pointer items-center gap-2 rounded-lg border bg-bg2 px-3.5 py-2 text-[12px] text-fg shadow-[0_4px_16px_rgba(0,0,0,0.4)]"
            style={{ borderColor: KINDS[t.kind].border }}
          >
            <span
              className="text-[13px] font-semibold"
              style={{ color: KINDS[t.kind].color }}
            >
              {KINDS[t.kind].icon}
            </span>
            <span>{t.message}</span>
          </div>
        ))}
      </div>
    </ToastContext.Provider>
  );
}

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (!api) throw new Error("useToast must be used inside ToastProvider");
  return api;
}
