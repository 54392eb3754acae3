// The split screen's second pane once a second phone is present: runs the
// secondary session at once (it does not wait for the public address) and
// shows that phone's picture, always muted, laid out with the primary phone's
// layout type whatever the second phone reports.
import { useCallback, useEffect } from "react";
import type { PhoneState } from "../../net/phoneState";
import { getSecondarySession, type ConnectionStateReport } from "../../net/sessionManager";
import { ConnectingView } from "../stream/ConnectingView";
import { DisconnectedView } from "../stream/DisconnectedView";
import { InvalidStreamView } from "../stream/InvalidStreamView";
import { runSession } from "../stream/runSession";
import { useStreamParams } from "../stream/streamParams";
import { useSessionStatus } from "../stream/useSessionStatus";
import { STREAM_PORT } from "../home/streamAddress";
import { PlumoVideo } from "../video/PlumoVideo";

export interface SecondaryScreenProps {
  privateIP: string;
  primaryLayoutType: string;
  muted: boolean;
}

export function SecondaryScreen({ privateIP, primaryLayoutType, muted }: SecondaryScreenProps) {
  const { token, room_id } = useStreamParams();
  const session = getSecondarySession(privateIP, STREAM_PORT, token, room_id);
  const keepPrimaryLayout = useCallback(
    (state: PhoneState) => ({ ...state, layoutType: primaryLayoutType }),
    [primaryLayoutType],
  );
  const { status, phoneState, setPhoneState, reset } = useSessionStatus(
    session,
    { layoutType: primaryLayoutType },
    { label: "secondary screen", adjustPhoneState: keepPrimaryLayout, logPhoneState: true },
  );
  useEffect(() => setPhoneState(keepPrimaryLayout), [keepPrimaryLayout, setPhoneState]);

  useEffect(() => {
    reset();
    const stop = runSession(session);
    return () => {
      stop();
      console.log("secondary screen unmounted");
    };
  }, [session, privateIP, reset]);

  const onViewport = useCallback((report: ConnectionStateReport) => session.setConnectionState(report), [session]);

  if (status === "disconnected") return <DisconnectedView />;
  if (status === "unavailable") return <InvalidStreamView />;
  if (status === "connecting") return <ConnectingView fillParent />;
  return <PlumoVideo stream={session.mediaStream} phoneState={phoneState} muted={muted} onViewport={onViewport} />;
}
