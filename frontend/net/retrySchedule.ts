// When a start-up read that failed (public address, hosted configuration) is
// tried again. A box often boots before its network or the backend is up,
// and nobody is there to restart it: the first half minute retries every 3 s,
// so the pairing code appears within seconds of the backend answering; a
// longer outage backs off, doubling up to one attempt every 30 s.

export const RETRY_FIRST_DELAY_MS = 3000;
export const RETRY_MAX_DELAY_MS = 30000;
/** Failures retried at the first delay before the back-off starts growing. */
export const RETRY_STEADY_ATTEMPTS = 10;

/** The wait before the next attempt, after `failures` failed ones in a row (1 or more). */
export function retryDelayMs(failures: number): number {
  const doublings = Math.max(0, failures - RETRY_STEADY_ATTEMPTS);
  return Math.min(RETRY_FIRST_DELAY_MS * 2 ** doublings, RETRY_MAX_DELAY_MS);
}
