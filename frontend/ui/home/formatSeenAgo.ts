// How long ago a phone was seen, in the words of the last-seen line: seconds
// under a minute, whole minutes after that. Worked out once per render.
export function formatSeenAgo(timestamp: number, nowMs = Date.now()): string {
  const seconds = Math.floor(Math.max(nowMs - timestamp, 0) / 1000);
  if (seconds < 60) return `${seconds} seconds`;
  return `${Math.floor(seconds / 60)} minutes`;
}
