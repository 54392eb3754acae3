// Two panes: the primary phone's picture, and either the pairing QR code for
// a second phone or that phone's picture once it is present. The panes lie
// side by side, or one above the other when the primary phone is in landscape
// and a second phone is connected. Each role's native layer is kept on its
// pane.
import { useMemo, useRef } from "react";
import Stack from "@mui/material/Stack";
import Box from "@mui/material/Box";
import { isRecentTimestamp } from "../../net/deviceEntry";
import { NetworkIdentity } from "../../net/networkIdentity";
import { isLandscapeOrientation } from "../../net/rotation";
import { useCastScreenListen } from "../listen/useCastScreenListen";
import { PairingQrPanel } from "../home/PairingQrPanel";
import { resultListOf, useMostRecentResult } from "../home/pairingResult";
import type { StreamLayoutProps } from "../stream/streamLayoutProps";
import { useNativeVideoFrame } from "../stream/useNativeVideoFrame";
import { PlumoVideo } from "../video/PlumoVideo";
import { usePublicIP } from "../usePublicIP";
import { SecondaryScreen } from "./SecondaryScreen";
import { useSecondPhonePresence } from "./useSecondPhonePresence";

export function SplitScreen({ phoneState, stream, muted, videoRef, onViewport }: StreamLayoutProps) {
  const { ip: publicIP } = usePublicIP();
  const primaryPrivateIPs = useMemo(() => [NetworkIdentity.getPrimaryPrivateIP()], []);
  const { deviceEntry } = useCastScreenListen(publicIP, primaryPrivateIPs, true);
  const privateIP = typeof deviceEntry?.privateIP === "string" ? deviceEntry.privateIP : "";
  const recent = isRecentTimestamp(deviceEntry?.timestamp);
  const secondScreenConnected = useSecondPhonePresence(publicIP, privateIP, recent);
  const stacked = isLandscapeOrientation(phoneState.orientation) && secondScreenConnected;
  const mostRecentResult = useMostRecentResult(useMemo(() => resultListOf(deviceEntry), [deviceEntry]));

  const firstPane = useRef<HTMLDivElement | null>(null);
  const secondPane = useRef<HTMLDivElement | null>(null);
  useNativeVideoFrame(firstPane, "primary", true);
  useNativeVideoFrame(secondPane, "secondary", secondScreenConnected);

  const paneSize = stacked ? { width: "100%", height: "50%" } : { width: "50%", height: "100%" };
  const pane = { ...paneSize, position: "relative", display: "flex", alignItems: "center", justifyContent: "center" };
  return (
    <Stack
      direction={stacked ? "column" : "row"}
      data-layout={stacked ? "stacked" : "side-by-side"}
      sx={{ width: "100%", height: "100vh", overflow: "hidden" }}
    >
      <Box ref={firstPane} data-testid="split-first-pane" sx={{ ...pane, background: "transparent" }}>
        <PlumoVideo {...{ stream, phoneState, videoRef, muted, onViewport }} />
      </Box>
      <Box
        ref={secondPane}
        data-testid="split-second-pane"
        sx={{ ...pane, flexDirection: "column", background: secondScreenConnected ? "transparent" : "#121615" }}
      >
        <Box
          data-testid="split-divider"
          sx={{
            position: "absolute",
            zIndex: 1,
            background: "#333333",
            ...(stacked ? { top: 0, left: 0, right: 0, height: "2px" } : { top: 0, bottom: 0, left: 0, width: "2px" }),
          }}
        />
        {!secondScreenConnected || !privateIP ? (
          <Box
            sx={{
              width: "100%",
              height: "100%",
              background: "black",
              display: "flex",
              alignItems: "center",
              justifyContent: "center",
            }}
          >
            <PairingQrPanel mostRecentResult={mostRecentResult} recent={recent} publicIP={publicIP} />
          </Box>
        ) : (
          <SecondaryScreen privateIP={privateIP} primaryLayoutType={phoneState.layoutType} muted />
        )}
      </Box>
    </Stack>
  );
}
