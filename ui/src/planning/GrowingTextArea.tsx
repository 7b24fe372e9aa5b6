import { useLayoutEffect, useRef, type TextareaHTMLAttributes } from "react";

/** A text box that grows with its text, never below its minimum height. */
export function GrowingTextArea({
  minHeight,
  value,
  ...props
}: TextareaHTMLAttributes<HTMLTextAreaElement> & {
  minHeight: number;
  value: string;
}) {
  const ref = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.style.height = "auto";
    el.style.height = `${Math.max(minHeight, el.scrollHeight)}px`;
  }, [value, minHeight]);
  return <textarea ref={ref} value={value} style={{ minHeight }} {...props} />;
}
