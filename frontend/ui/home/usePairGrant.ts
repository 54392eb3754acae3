// Keeps a current pair grant while enabled: requests one, then the next 30 s
// before it expires, and retries 5 s after a failure. There is never more than
// one refresh timer; an answer still awaited by an earlier run is applied when
// it arrives and its timer replaces the pending one. The previous address stays
// shown while a refresh runs, so the QR code does not flicker. An answer that
// arrives after the watcher was disabled schedules no further request. The
// first request for a public IP takes a grant prefetched for it, if any.
import { useEffect, useRef, useState } from "react";
import {
  issuePairGrant,
  pairGrantRefreshDelayMs,
  PAIR_GRANT_MIN_DELAY_MS,
  type PairGrant,
} from "../../net/pairGrantIssue";
import { takePrefetchedPairGrant } from "../../net/pairGrantPrefetch";

export interface PairGrantState {
  qrUrl: string | null;
  expiresAt: number | null;
  loading: boolean;
  error: Error | null;
}

const INITIAL_STATE: PairGrantState = { qrUrl: null, expiresAt: null, loading: true, error: null };

export function usePairGrant(publicIP: string | null, enabled = true): PairGrantState {
  const [state, setState] = useState<PairGrantState>(INITIAL_STATE);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mounted = useRef(true);
  const active = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  useEffect(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
    active.current = enabled && !!publicIP;
    if (!active.current) {
      setState((previous) => ({ ...previous, loading: enabled }));
      return;
    }

    const schedule = (delayMs: number) => {
      if (!active.current) return;
      clearTimeout(timer.current);
      timer.current = setTimeout(() => request(), delayMs);
    };
    const request = (answer: Promise<PairGrant> = issuePairGrant()) => {
      answer.then(
        (grant) => {
          if (!mounted.current) return;
          setState({ qrUrl: grant.qr_url, expiresAt: grant.expires_at, loading: false, error: null });
          schedule(pairGrantRefreshDelayMs(grant.expires_at, Date.now()));
        },
        (failure: unknown) => {
          if (!mounted.current) return;
          console.warn("[usePairGrant] fetch failed", failure);
          const error = failure instanceof Error ? failure : new Error(String(failure));
          setState({ qrUrl: null, expiresAt: null, loading: false, error });
          schedule(PAIR_GRANT_MIN_DELAY_MS);
        },
      );
    };
    request((publicIP && takePrefetchedPairGrant(publicIP)) || undefined);
  }, [publicIP, enabled]);

  return state;
}
