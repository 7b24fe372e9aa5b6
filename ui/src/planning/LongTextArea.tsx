import { useRef, useState, type KeyboardEvent } from "react";
import { GrowingTextArea } from "./GrowingTextArea";
import { isLongText } from "./longText";
import { TextEditor, type TextEditorProps } from "./TextEditor";

interface LongTextProps extends Omit<
  TextEditorProps,
  "text" | "onChange" | "height" | "query"
> {
  value: string;
  onChange: (text: string) => void;
  /** A box that grows with its text from this height; otherwise it keeps its rows. */
  minHeight?: number;
  /** The height of the box around a long text. */
  longHeight: number;
  rows?: number;
}

/**
 * A text box for texts of any length. A text of ordinary length is a plain box; a long one
 * (chosen when the box opens or its text is replaced, never while typing) goes to an editor that
 * draws only the lines in view.
 */
export function LongTextArea({
  value,
  onChange,
  className,
  minHeight,
  longHeight,
  rows,
  blurOnEscape,
  ...box
}: LongTextProps) {
  const typed = useRef(value);
  const [long, setLong] = useState(() => isLongText(value));
  if (value !== typed.current) {
    typed.current = value;
    const now = isLongText(value);
    if (now !== long) setLong(now);
  }
  const change = (text: string) => {
    typed.current = text;
    onChange(text);
  };
  if (long)
    return (
      <TextEditor
        {...box}
        text={value}
        onChange={change}
        className={className}
        height={longHeight}
        blurOnEscape={blurOnEscape}
      />
    );
  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (!blurOnEscape || e.key !== "Escape") return;
    e.stopPropagation();
    e.currentTarget.blur();
  };
  const plain = {
    ...box,
    rows,
    value,
    onChange: (e: { target: HTMLTextAreaElement }) => change(e.target.value),
    onKeyDown,
    className,
  };
  if (minHeight !== undefined)
    return <GrowingTextArea {...plain} minHeight={minHeight} />;
  return <textarea {...plain} />;
}
