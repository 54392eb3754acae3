// Watches for phones that want to cast to this screen: once the global
// configuration is ready and the public IP is known, takes the identity lock
// and listens for announcements. Any change of its inputs undoes the running
// watch and starts a new one; a refused lock (another tab or device holds the
// screen) ends all attempts while the store's alreadyInUse holds.
import { useEffect, useState } from "react";
import { startCastScreenWatch } from "../../net/castScreenWatch";
import { protocolVersionOf, type DeviceEntry, type ProtocolVersion } from "../../net/deviceEntry";
import { getScreenIdentifier } from "../../net/screenIdentity";
import { useGlobalConfig } from "../GlobalConfigProvider";
import { selectAlreadyInUse, selectTabID, setAlreadyInUse, useAppDispatch, useAppSelector } from "../store";

export interface CastScreenListenState {
  deviceEntry: DeviceEntry | null;
  loading: boolean;
  /** The last problem met; later successes do not clear it. */
  error: string | null;
  version: ProtocolVersion | "";
}

const INITIAL_STATE: CastScreenListenState = { deviceEntry: null, loading: true, error: null, version: "" };

export function useCastScreenListen(
  publicIP: string | null,
  privateIPs: readonly string[],
  splitScreen = false,
): CastScreenListenState {
  const { isReady } = useGlobalConfig();
  const tabID = useAppSelector(selectTabID);
  const alreadyInUse = useAppSelector(selectAlreadyInUse);
  const dispatch = useAppDispatch();
  const [state, setState] = useState(INITIAL_STATE);
  const joinedPrivateIPs = privateIPs.join(",");

  useEffect(() => {
    const update = (change: Partial<CastScreenListenState>) => setState((previous) => ({ ...previous, ...change }));
    if (!isReady) {
      update({ loading: true });
      return;
    }
    if (alreadyInUse || !publicIP) {
      update({ loading: false });
      return;
    }
    return startCastScreenWatch(
      {
        publicIP,
        tabID,
        screenIP: getScreenIdentifier(),
        privateIPs: joinedPrivateIPs ? joinedPrivateIPs.split(",") : [],
        splitScreen,
      },
      {
        onLockAnswer: (inUseElsewhere) => dispatch(setAlreadyInUse(inUseElsewhere)),
        onDeviceEntry: (entry) => update({ deviceEntry: entry, version: protocolVersionOf(entry) }),
        onError: (message) => update({ error: message }),
        onSettled: () => update({ loading: false }),
      },
    );
  }, [isReady, publicIP, tabID, joinedPrivateIPs, splitScreen, alreadyInUse, dispatch]);

  return state;
}
