// The home screen's body: the splash while it is shown, then the two halves
// (welcome on the left, pairing on the right).
import Box from "@mui/material/Box";
import { isRecentTimestamp } from "../../net/deviceEntry";
import { PairingQrPanel } from "./PairingQrPanel";
import { useMostRecentResult, type PairingResult } from "./pairingResult";
import { SplashPanel } from "./SplashPanel";
import { WelcomePanel } from "./WelcomePanel";
import { useMemo } from "react";

export interface HomeLayoutProps {
  results: PairingResult[] | undefined;
  splashShown: boolean;
  logoMoving: boolean;
  publicIP: string | null;
}

export function HomeLayout({ results, splashShown, logoMoving, publicIP }: HomeLayoutProps) {
  const mostRecentResult = useMostRecentResult(results);
  const timestamp = mostRecentResult?.timestamp;
  const recent = useMemo(() => isRecentTimestamp(timestamp), [timestamp]);

  if (splashShown) return <SplashPanel logoMoving={logoMoving} />;
  return (
    <Box
      data-testid="home-layout"
      sx={{ display: "flex", flexDirection: "row", height: "100vh", width: "100%", overflow: "hidden" }}
    >
      <Box sx={{ width: "50%", height: "100%" }}>
        <WelcomePanel />
      </Box>
      <Box sx={{ width: "50%", height: "100%" }}>
        <PairingQrPanel mostRecentResult={mostRecentResult} recent={recent} publicIP={publicIP} />
      </Box>
    </Box>
  );
}
