// While no second phone is connected, asks the backend at once and every
// 2000 ms whether the announced second phone is present, and keeps the
// answer in the store's secondScreenConnected. Once true, the flag is
// cleared by the secondary session's return-to-home rule, which restarts the
// poll, and when the split screen leaves: the next split screen must find its
// second phone afresh. A failed check changes nothing.
//
// A second phone whose session ends at once (no route, a failed connection)
// would otherwise be found present and started again at once, for ever: each
// session that ends within the listen socket's minimum uptime delays the next
// check as that socket delays its next attempt; one that lasted resets it.
import { useEffect, useRef } from "react";
import { LISTEN_RECONNECT_POLICY } from "../../net/castScreenListenConnection";
import { PHONE_PRESENCE_POLL_MS, pollPhonePresence } from "../../net/phonePresencePoll";
import { reconnectDelayMs } from "../../net/reconnectDelay";
import { selectSecondScreenConnected, setSecondScreenConnected, useAppDispatch, useAppSelector } from "../store";

export const SECOND_PHONE_POLL_MS = PHONE_PRESENCE_POLL_MS;
const SHORT_SESSION_MS = LISTEN_RECONNECT_POLICY.minUptime;

export function useSecondPhonePresence(publicIP: string | null, privateIP: string, recent: boolean): boolean {
  const connected = useAppSelector(selectSecondScreenConnected);
  const dispatch = useAppDispatch();
  const connectedAt = useRef<number | null>(null);
  const shortSessions = useRef(0);

  // Runs before the poll below, so that the poll sees the session just ended.
  useEffect(() => {
    if (connected) {
      connectedAt.current = Date.now();
      return;
    }
    if (connectedAt.current === null) return;
    const lasted = Date.now() - connectedAt.current;
    connectedAt.current = null;
    shortSessions.current = lasted < SHORT_SESSION_MS ? shortSessions.current + 1 : 0;
  }, [connected]);

  useEffect(() => {
    if (connected) return;
    let stopPolling = () => {};
    const startPolling = () => {
      if (!privateIP || !publicIP || !recent) {
        dispatch(setSecondScreenConnected(false));
        return;
      }
      stopPolling = pollPhonePresence(
        publicIP,
        privateIP,
        (present) => dispatch(setSecondScreenConnected(present)),
        "SplitScreen",
      );
    };
    const delay = reconnectDelayMs(shortSessions.current, LISTEN_RECONNECT_POLICY);
    const wait = delay > 0 ? setTimeout(startPolling, delay) : undefined;
    if (delay === 0) startPolling();
    return () => {
      clearTimeout(wait);
      stopPolling();
    };
  }, [publicIP, privateIP, recent, connected, dispatch]);

  useEffect(() => () => void dispatch(setSecondScreenConnected(false)), [dispatch]);

  return connected;
}
