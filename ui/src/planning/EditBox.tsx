import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useUnsavedField } from "../shared/unsavedText";

/**
 * A focused one-line box for renaming. Enter and leaving the box commit; Escape cancels. Only the
 * first of these counts, so the blur that follows Escape as the box goes away never saves. A
 * box taken away without a blur (a shortcut, another section) commits a changed text too. A
 * commit that fails leaves the box open for another try; the caller reports the failure.
 */
export function EditBox({
  initial,
  label,
  className,
  onCommit,
  onCancel,
}: {
  initial: string;
  label: string;
  className: string;
  onCommit: (text: string) => Promise<void> | void;
  onCancel: () => void;
}) {
  const [text, setText] = useState(initial);
  const ended = useRef(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    input.current?.focus();
  }, []);

  // The typed text is the user's until it is stored or the rename is cancelled.
  const settled = useRef(false);

  const commit = async () => {
    if (ended.current) return;
    ended.current = true;
    try {
      await onCommit(text);
      settled.current = true;
    } catch {
      ended.current = false;
    }
  };
  useUnsavedField({
    holdsText: () => !settled.current && text !== initial,
    save: () => commit(),
  });

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      void commit();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      if (ended.current) return;
      ended.current = true;
      settled.current = true;
      onCancel();
    }
  };

  return (
    <input
      ref={input}
      aria-label={label}
      dir="auto"
      value={text}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => void commit()}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      className={className}
    />
  );
}
