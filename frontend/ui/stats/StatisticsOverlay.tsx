// The statistics panels of the phones, one per role that has a receiver,
// stacked in the top-left corner above everything and outside the layout:
// shown while the I key (or --stats) says so.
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
        top: "2vh",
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
