// One run of the cast-screen watcher: take the identity lock (retrying every
// 3 s until the backend answers 200 or 409), then keep the listen connection
// open. The returned stop function undoes the run completely: the pending
// retry is cancelled, the socket closed, and a lock answer that arrives later
// is ignored.
import { requestCastScreenLock } from "./castScreenLock";
import { buildListenAddress, type ListenAddressInputs } from "./castScreenListenAddress";
import { openListenConnection, type ListenConnection } from "./castScreenListenConnection";
import type { DeviceEntry } from "./deviceEntry";
import { NetworkIdentity } from "./networkIdentity";

export const LOCK_RETRY_DELAY_MS = 3000;

export interface CastScreenWatchReports {
  onLockAnswer(inUseElsewhere: boolean): void;
  onDeviceEntry(entry: DeviceEntry): void;
  onError(message: string): void;
  /** The lock or the listen connection answered. */
  onSettled(): void;
}

export type StopCastScreenWatch = () => void;

export function startCastScreenWatch(
  inputs: ListenAddressInputs,
  reports: CastScreenWatchReports,
): StopCastScreenWatch {
  let stopped = false;
  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  let connection: ListenConnection | undefined;

  const attemptLock = async () => {
    const outcome = await requestCastScreenLock({
      publicIP: inputs.publicIP,
      publicIPv6: NetworkIdentity.getPublicIPv6(),
      screenIP: inputs.screenIP,
      tabID: inputs.tabID,
    });
    if (stopped) return;
    switch (outcome.kind) {
      case "granted":
        reports.onLockAnswer(false);
        connection = openListenConnection(() => buildListenAddress(inputs), reports);
        return;
      case "inUseElsewhere":
        reports.onLockAnswer(true);
        reports.onSettled();
        return;
      case "failed":
        reports.onError(outcome.error);
        reports.onSettled();
        retryTimer = setTimeout(() => {
          console.log("could not acquire lock,retrying connection in 3 seconds");
          void attemptLock();
        }, LOCK_RETRY_DELAY_MS);
    }
  };

  void attemptLock();
  return () => {
    stopped = true;
    clearTimeout(retryTimer);
    connection?.close();
  };
}
