// A pair grant asked for before the pairing panel exists. The home screen
// asks for one as soon as the screen's public IP is known, while its splash
// still shows, and the panel's first request takes that answer instead of
// asking again: the QR code is the grant's from the panel's first frame
// instead of a round trip after the splash. One prefetch is held at a time,
// for one public IP, and is taken at most once.
import { issuePairGrant, type PairGrant } from "./pairGrantIssue";

interface Prefetch {
  publicIP: string;
  grant: Promise<PairGrant>;
}

let held: Prefetch | null = null;

/** Asks for a grant for publicIP now, in place of any prefetch still held. */
export function prefetchPairGrant(publicIP: string): void {
  const grant = issuePairGrant();
  // A failure is seen by the request that takes it; one never taken is nobody's concern.
  grant.catch(() => undefined);
  held = { publicIP, grant };
}

/** The prefetched request for publicIP, once; null when none is held for it. */
export function takePrefetchedPairGrant(publicIP: string): Promise<PairGrant> | null {
  if (held?.publicIP !== publicIP) return null;
  const { grant } = held;
  held = null;
  return grant;
}

/** Lets go of a prefetch that nobody took (its asker is gone). */
export function dropPairGrantPrefetch(): void {
  held = null;
}
