// A bar along the top edge announcing the coming maintenance; it lies over the
// top of the screen below it.
import WarningAmberOutlinedIcon from "@mui/icons-material/WarningAmberOutlined";
import { Box, Typography } from "@mui/material";
import { formatMaintenanceCountdown } from "./formatMaintenanceCountdown";

export function MaintenanceBanner({ maintenanceAt }: { maintenanceAt: Date }) {
  return (
    <Box
      role="status"
      sx={{
        position: "fixed",
        top: 0,
        left: 0,
        right: 0,
        zIndex: 9998,
        display: "flex",
        flexDirection: "row",
        alignItems: "center",
        justifyContent: "center",
        gap: "8px",
        paddingX: "16px",
        paddingY: "8px",
        background: "rgba(255, 165, 0, 0.95)",
        color: "#000",
      }}
    >
      <WarningAmberOutlinedIcon sx={{ fontSize: 20 }} />
      <Typography variant="body2">
        {`Scheduled maintenance ${formatMaintenanceCountdown(maintenanceAt)} — the service may be briefly unavailable.`}
      </Typography>
    </Box>
  );
}
