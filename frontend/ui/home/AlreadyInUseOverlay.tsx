// Covers the whole screen while another tab or device holds this screen's
// identity: pairing here would not work, so nothing else is shown.
import WarningAmberIcon from "@mui/icons-material/WarningAmber";
import Box from "@mui/material/Box";
import Typography from "@mui/material/Typography";
import { keyframes } from "@mui/material/styles";
import { CENTRED_COLUMN } from "./layout";

const pulse = keyframes`
  0%, 100% { transform: scale(1); opacity: 1; }
  50% { transform: scale(1.05); opacity: 0.7; }
`;

export function AlreadyInUseOverlay() {
  return (
    <Box
      data-testid="already-in-use-overlay"
      sx={{
        position: "fixed",
        top: 0,
        left: 0,
        width: "100vw",
        height: "100vh",
        zIndex: 9999,
        background: "rgba(0, 0, 0, 0.7)",
        color: "#fff",
        p: 4,
        boxSizing: "border-box",
        ...CENTRED_COLUMN,
        textAlign: "center",
      }}
    >
      <WarningAmberIcon sx={{ fontSize: 80, color: "orange", mb: 2, animation: `${pulse} 1.8s infinite` }} />
      <Typography variant="h5" gutterBottom>
        You are already connected in another tab or device
      </Typography>
      <Typography variant="body2">You can only have one tab open with Plumo at a given time</Typography>
    </Box>
  );
}
