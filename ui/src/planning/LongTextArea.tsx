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
 * (chosen when the box opens, its text is replaced or a paste makes it long, never while typing)
 * goes to an editor that draws only the lines in view.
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
  // Moved to the editor by a paste, the text keeps the focus and the caret there.
  const [pastedTo, setPastedTo] = useState<number | null>(null);
  const change = (text: string) => {
    typed.current = text;
    onChange(text);
  };
  const changePlain = (box: HTMLTextAreaElement) => {
    const text = box.value;
    // More than one character at once is no key: a plain box would lay out a long paste's whole
    // text on every later key.
    const pasted = text.length > typed.current.length + 1;
    change(text);
    if (!long && pasted && isLongText(text)) {
      setPastedTo(box.selectionEnd);
      setLong(true);
    }
  };
  if (long)
    return (
      <TextEditor
        {...box}
        autoFocus={box.autoFocus || pastedTo !== null}
        caret={pastedTo ?? undefined}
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
    onChange: (e: { target: HTMLTextAreaElement }) => changePlain(e.target),
    onKeyDown,
    className,
  };
  if (minHeight !== undefined)
    return <GrowingTextArea {...plain} minHeight={minHeight} />;
  return <textarea {...plain} />;
}
