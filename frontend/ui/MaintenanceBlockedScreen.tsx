// Covers the whole viewport while the service is down for maintenance, in
// place of every screen.
import BuildIcon from "@mui/icons-material/Build";
import { Box, Typography } from "@mui/material";
import { pulse } from "./pulse";

export function MaintenanceBlockedScreen() {
  return (
    <Box
      role="alert"
      sx={{
        position: "fixed",
        top: 0,
        left: 0,
        width: "100vw",
        height: "100vh",
        zIndex: 9999,
        background: "rgba(0, 0, 0, 0.85)",
        color: "#fff",
        padding: "32px",
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        textAlign: "center",
      }}
    >
      <BuildIcon sx={{ fontSize: 80, color: "orange", marginBottom: "16px", animation: `${pulse} 1.8s infinite` }} />
      <Typography variant="h5" gutterBottom>
        Plumo is undergoing maintenance
      </Typography>
      <Typography variant="body2">We&apos;ll be back shortly. Thank you for your patience.</Typography>
    </Box>
  );
}
