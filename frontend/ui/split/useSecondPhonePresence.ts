// While no second phone is connected, asks the backend at once and every
// 2000 ms whether the announced second phone is present, and keeps the
// answer in the store's secondScreenConnected. Once true, the flag is
// cleared by the secondary session's return-to-home rule, which restarts the
// poll, and when the split screen leaves: the next split screen must find its
// second phone afresh. A failed check changes nothing.
import { useEffect } from "react";
import { checkPhoneExists } from "../../net/endpoints";
import { selectSecondScreenConnected, setSecondScreenConnected, useAppDispatch, useAppSelector } from "../store";

export const SECOND_PHONE_POLL_MS = 2000;

export function useSecondPhonePresence(publicIP: string | null, privateIP: string, recent: boolean): boolean {
  const connected = useAppSelector(selectSecondScreenConnected);
  const dispatch = useAppDispatch();

  useEffect(() => {
    if (connected) return;
    let active = true;
    const check = () => {
      if (!privateIP || !publicIP || !recent) {
        dispatch(setSecondScreenConnected(false));
        return;
      }
      checkPhoneExists(publicIP, privateIP).then(
        (present) => {
          if (active) dispatch(setSecondScreenConnected(present));
        },
        (failure: unknown) => console.warn("[SplitScreen] presence check failed", failure),
      );
    };
    check();
    const timer = setInterval(check, SECOND_PHONE_POLL_MS);
    return () => {
      active = false;
      clearInterval(timer);
    };
  }, [publicIP, privateIP, recent, connected, dispatch]);

  useEffect(() => () => void dispatch(setSecondScreenConnected(false)), [dispatch]);

  return connected;
}
