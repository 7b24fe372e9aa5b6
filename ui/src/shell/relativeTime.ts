/** Age of a time in milliseconds since 1970: "just now", "5m ago", "3h ago", "2d ago". */
export function formatRelativeTime(
  ms: number,
  now: number = Date.now(),
): string {
  const minutes = Math.floor((now - ms) / 60000);
  if (minutes < 1) return "just now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}
