// The "/stream" route: runs the primary phone's session while the screen's
// public address is known, and shows the phone's picture (drawn natively
// beneath this transparent page) in the layout its state asks for, with
// loading, lost-phone and bad-address views.
import { useCallback, useEffect, useMemo, useRef } from "react";
import Box from "@mui/material/Box";
import { ThemeProvider } from "@mui/material/styles";
import { NetworkIdentity } from "../../net/networkIdentity";
import { getPrimarySession } from "../../net/sessionManager";
import type { ConnectionStateReport } from "../../net/sessionManager";
import { selectThemeMode, useAppSelector } from "../store";
import { createAppTheme } from "../theme";
import { usePublicIP } from "../usePublicIP";
import { ConnectingView } from "./ConnectingView";
import { DisconnectedView } from "./DisconnectedView";
import { StatisticsOverlay } from "../stats/StatisticsOverlay";
import { InvalidStreamView } from "./InvalidStreamView";
import { KeepDisplayAwake } from "./KeepDisplayAwake";
import { runSession } from "./runSession";
import { StreamLayout } from "./StreamLayout";
import { isValidStreamParams, useStreamParams } from "./streamParams";
import { useSessionStatus } from "./useSessionStatus";

const PRIMARY_OPTIONS = { label: "primary screen" };
const NO_OVERRIDES = {};

export function StreamPage() {
  const params = useStreamParams();
  const session = getPrimarySession(params.ip, params.port, params.token, params.room_id);
  const videoRef = useRef<HTMLVideoElement | null>(null);
  useEffect(() => session.setGetVideoEl(() => videoRef.current), [session]);
  const { status, phoneState, reset } = useSessionStatus(session, NO_OVERRIDES, PRIMARY_OPTIONS);

  const { ip: publicIP, loading, error } = usePublicIP();
  const settled = !loading && !error;
  useEffect(() => {
    if (!settled) return;
    NetworkIdentity.setPublicIPv4(publicIP ?? "");
    reset();
    return runSession(session);
  }, [settled, publicIP, session, reset]);

  const themeMode = useAppSelector(selectThemeMode);
  const theme = useMemo(() => createAppTheme(themeMode), [themeMode]);
  const onViewport = useCallback((report: ConnectionStateReport) => session.setConnectionState(report), [session]);

  if (status === "disconnected") return <DisconnectedView />;
  if (!isValidStreamParams(params) || status === "unavailable") return <InvalidStreamView />;
  if (status === "connecting") return <ConnectingView />;
  return (
    <ThemeProvider theme={theme}>
      <KeepDisplayAwake />
      <StatisticsOverlay />
      <Box sx={{ position: "fixed", top: 0, left: 0, width: "100vw", height: "100vh", overflow: "hidden" }}>
        <StreamLayout
          phoneState={phoneState}
          stream={session.mediaStream}
          muted={false}
          videoRef={videoRef}
          onViewport={onViewport}
        />
      </Box>
    </ThemeProvider>
  );
}
