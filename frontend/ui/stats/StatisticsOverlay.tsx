// The statistics panels of the phones, one per role that has a receiver,
// stacked in the bottom-left corner above everything and outside the layout:
// shown while the I key (or --stats) says so. The bottom keeps clear of what
// a game and the phone's test picture put along the top.
import Box from "@mui/material/Box";
import { StatisticsPanel } from "./StatisticsPanel";
import { useStatisticsPanelShown } from "./useStatisticsPanelShown";

const ROLES = ["primary", "secondary"];

export function StatisticsOverlay() {
  const shown = useStatisticsPanelShown();
  if (!shown) return null;
  return (
    <Box
      data-testid="statistics-overlay"
      sx={{
        position: "fixed",
        bottom: "2vh",
        left: "2vh",
        zIndex: 2000,
        pointerEvents: "none",
        display: "flex",
        flexDirection: "column",
        gap: "1.5vh",
      }}
    >
      {ROLES.map((role) => (
        <StatisticsPanel key={role} role={role} />
      ))}
    </Box>
  );
}
