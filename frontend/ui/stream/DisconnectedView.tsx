// The overlay shown when the phone's connection is lost, over the nearest
// positioned ancestor: the whole screen, or one pane of the split screen.
import TvOffIcon from "@mui/icons-material/TvOff";
import Box from "@mui/material/Box";
import Typography from "@mui/material/Typography";
import { grey } from "@mui/material/colors";
import { pulse } from "../pulse";

export function DisconnectedView() {
  return (
    <Box data-testid="disconnected-view" sx={{ position: "absolute", inset: 0, zIndex: 9999 }}>
      <Box
        sx={{
          position: "absolute",
          inset: 0,
          background: "rgba(0, 0, 0, 0.7)",
          color: "#fff",
          display: "flex",
          flexDirection: "column",
          alignItems: "center",
          justifyContent: "center",
          textAlign: "center",
          padding: 4,
        }}
      >
        <TvOffIcon sx={{ fontSize: 80, color: grey[400], marginBottom: "16px", animation: `${pulse} 1.8s infinite` }} />
        <Typography variant="h5">
          You have been disconnected from the phone. If you are using a public WiFi, it is possible firewall rules are
          preventing the connection. Check your wifi connection or switch to hostpot.
        </Typography>
        <Typography variant="body2">Please reconnect or close this app.</Typography>
      </Box>
    </Box>
  );
}
