// The home route: waits for a phone to be announced on the listen connection
// and confirmed present, then hands over to the stream screen. Shows the
// splash while the screen gets ready, the pairing layout after it, and the
// already-in-use overlay, above everything else, while another tab or device
// holds this screen. The pairing panel's first grant is asked for while the
// splash still shows, so that its QR code is ready when the panel appears.
import { useEffect, useMemo } from "react";
import { Navigate } from "react-router";
import { isRecentTimestamp } from "../../net/deviceEntry";
import { dropPairGrantPrefetch, prefetchPairGrant } from "../../net/pairGrantPrefetch";
import { usePublicIP } from "../usePublicIP";
import { isProductionBuild, settings } from "../../net/settings";
import { useCastScreenListen } from "../listen/useCastScreenListen";
import { selectAlreadyInUse, useAppSelector } from "../store";
import { AlreadyInUseOverlay } from "./AlreadyInUseOverlay";
import { HomeLayout } from "./HomeLayout";
import { setPageAddress } from "../pageAddress";
import { resultListOf } from "./pairingResult";
import { streamAddressFor } from "./streamAddress";
import { useReachabilityPoll } from "./useReachabilityPoll";
import { useSplashTimeline } from "./useSplashTimeline";

const NO_PRIVATE_IPS: readonly string[] = [];

export function HomePage() {
  const publicIPState = usePublicIP();
  const alreadyInUse = useAppSelector(selectAlreadyInUse);
  const listen = useCastScreenListen(publicIPState.ip, NO_PRIVATE_IPS, false);
  const entry = listen.deviceEntry;
  const results = useMemo(() => resultListOf(entry), [entry]);
  const timestamp = entry?.timestamp;
  const recent = useMemo(() => isRecentTimestamp(timestamp), [timestamp]);
  const privateIP = typeof entry?.privateIP === "string" ? entry.privateIP : "";
  const reachable = useReachabilityPoll(publicIPState.ip, privateIP, recent);
  const { splashShown, logoMoving } = useSplashTimeline(publicIPState.loading || listen.loading);

  useEffect(() => {
    console.log(isProductionBuild() ? "production mode" : "staging mode");
  }, []);

  useEffect(() => {
    if (publicIPState.ip && splashShown && !alreadyInUse) prefetchPairGrant(publicIPState.ip);
  }, [publicIPState.ip, splashShown, alreadyInUse]);
  useEffect(() => dropPairGrantPrefetch, []);

  useEffect(() => {
    if (listen.version === "v1") setPageAddress(settings.legacyWebAppUrl);
  }, [listen.version]);

  if (alreadyInUse) return <AlreadyInUseOverlay />;
  if (reachable && entry && privateIP) return <Navigate to={streamAddressFor(entry)} />;
  return <HomeLayout results={results} splashShown={splashShown} logoMoving={logoMoving} publicIP={publicIPState.ip} />;
}
