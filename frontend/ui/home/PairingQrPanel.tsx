// The right half of the pairing layout: the pairing QR code (the backend's
// pair grant, or the web app's download page while there is none), the hash
// of the last announced phone's public IP, the pairing steps and, while that
// phone is recent, the line saying the screen is trying to reach it.
import Box from "@mui/material/Box";
import { QRCodeSVG } from "qrcode.react";
import { hashPublicIP } from "../../net/networkIdentity";
import { usePairGrant } from "./usePairGrant";
import { settings } from "../../net/settings";
import { formatSeenAgo } from "./formatSeenAgo";
import { PairingInstructions } from "./PairingInstructions";
import type { PairingResult } from "./pairingResult";
import { revealStyle, useRevealAfterMount } from "./reveal";
import { CENTRED, CENTRED_COLUMN, LOGO_SIZE } from "./layout";

export interface PairingQrPanelProps {
  mostRecentResult: PairingResult | undefined;
  recent: boolean;
  publicIP: string | null;
}

export function downloadPageAddress(): string {
  return `${settings.webAppUrl}/#/download`;
}

export function PairingQrPanel({ mostRecentResult, recent, publicIP }: PairingQrPanelProps) {
  const revealed = useRevealAfterMount();
  const { qrUrl } = usePairGrant(publicIP, true);
  const ipHash = hashPublicIP(typeof mostRecentResult?.publicIP === "string" ? mostRecentResult.publicIP : null);
  const seenTimestamp = recent ? mostRecentResult?.timestamp : undefined;

  return (
    <Box
      data-testid="pairing-qr-panel"
      sx={{
        ...CENTRED_COLUMN,
        gap: { xs: "16px", md: "32px" },
        px: { xs: 2, md: 5 },
        py: { xs: 2, md: 4 },
        background: "#1A1A1A",
        width: "100%",
        height: "100%",
        overflow: "hidden",
        boxSizing: "border-box",
        ...revealStyle(revealed),
      }}
    >
      <Box
        data-testid="pairing-qr-tile"
        sx={{
          background: "#FFFFFF",
          boxShadow: "none",
          borderRadius: "16px",
          p: { xs: 2, md: 3 },
          width: LOGO_SIZE,
          aspectRatio: "1 / 1",
          boxSizing: "border-box",
          ...CENTRED,
        }}
      >
        <QRCodeSVG
          value={qrUrl ?? downloadPageAddress()}
          size={256}
          level="L"
          marginSize={0}
          bgColor="#FFFFFF"
          fgColor="#000000"
          style={{ width: "100%", height: "auto", display: "block" }}
        />
      </Box>
      {ipHash && (
        <Box
          component="span"
          data-testid="ip-hash-badge"
          sx={{
            display: "inline",
            background: "#1E2221",
            color: "#00CE93",
            borderRadius: "10px",
            px: "12px",
            py: "8px",
            fontSize: "clamp(0.7rem, min(1.5vw, 2vh), 0.95rem)",
            maxWidth: "90%",
          }}
        >
          {ipHash}
        </Box>
      )}
      <Box sx={{ width: "100%", maxWidth: "960px", pt: "20px" }}>
        <PairingInstructions />
      </Box>
      {seenTimestamp !== undefined && (
        <Box component="p" sx={{ color: "#666", margin: 0 }}>
          Trying to connect to a device seen {formatSeenAgo(seenTimestamp)} ago...
        </Box>
      )}
    </Box>
  );
}
