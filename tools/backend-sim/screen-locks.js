// The identity lock: one screen identifier is served by one tab at a time.
// A lock lasts as long as its tab keeps a listen socket open for that screen;
// a fresh lock without a listen socket yet is kept for a short grace period,
// the time the screen needs to open its socket after the lock answer.

export const DEFAULT_LOCK_GRACE_MS = 10000;

export class ScreenLocks {
  #holders = new Map(); // screenIP -> {tabID, grantedAt}

  /** hasOpenListen(screenIP, tabID) tells whether that tab still listens for that screen. */
  constructor(hasOpenListen, graceMs = DEFAULT_LOCK_GRACE_MS) {
    this.hasOpenListen = hasOpenListen;
    this.graceMs = graceMs;
  }

  /** 'granted' when the lock is free or already this tab's, else 'held'. */
  acquire(screenIP, tabID, now = Date.now()) {
    const holder = this.#holders.get(screenIP);
    if (holder && holder.tabID !== tabID && this.#isLive(screenIP, holder, now)) return 'held';
    this.#holders.set(screenIP, { tabID, grantedAt: now });
    return 'granted';
  }

  #isLive(screenIP, holder, now) {
    return now - holder.grantedAt < this.graceMs || this.hasOpenListen(screenIP, holder.tabID);
  }

  clear() {
    this.#holders.clear();
  }

  snapshot(now = Date.now()) {
    return [...this.#holders].map(([screenIP, holder]) => ({
      screenIP,
      tabID: holder.tabID,
      grantedAt: holder.grantedAt,
      live: this.#isLive(screenIP, holder, now),
    }));
  }
}
