import { pinColor } from "./colors";

/** An execution pin's outlined arrow box or a data pin's circle; filled when wired. */
export function PinIcon({
  type,
  connected,
}: {
  type: string;
  connected: boolean;
}) {
  const color = pinColor(type);
  const exec = type === "exec";
  return (
    <span
      aria-hidden="true"
      className={`inline-block shrink-0 ${exec ? "rounded-[1px]" : "rounded-full"}`}
      style={{
        width: exec ? 8 : 10,
        height: 10,
        border: `2px solid ${color}`,
        background: connected ? color : "transparent",
      }}
    />
  );
}
