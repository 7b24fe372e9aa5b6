import { highlightPseudocode } from "./highlight";
import { pseudocodeText } from "./textSources";
import { TextView, type TextViewProps } from "./TextView";

export function PseudocodeView(props: TextViewProps) {
  return (
    <TextView
      {...props}
      label="Pseudocode"
      copyLabel="Copy"
      load={pseudocodeText}
      highlight={highlightPseudocode}
    />
  );
}
