import { highlightBgl } from "./highlight";
import { bglText } from "./textSources";
import { TextView, type TextViewProps } from "./TextView";

export function BglView(props: TextViewProps) {
  return (
    <TextView
      {...props}
      label="BGL"
      copyLabel="Copy BGL"
      load={bglText}
      highlight={highlightBgl}
    />
  );
}
