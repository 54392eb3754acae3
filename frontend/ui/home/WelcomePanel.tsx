// The left half of the pairing layout: the logo where the splash left it,
// and the welcome texts, revealed 500 ms after the panel mounts.
import Box from "@mui/material/Box";
import Typography from "@mui/material/Typography";
import { currentBrand } from "../brand";
import { LogoMark } from "./LogoMark";
import { revealStyle, useRevealAfterMount } from "./reveal";
import { CENTRED_COLUMN, LOGO_SIZE } from "./layout";

export function WelcomePanel() {
  const revealed = useRevealAfterMount();
  return (
    <Box
      data-testid="welcome-panel"
      sx={{
        ...CENTRED_COLUMN,
        px: { xs: 2, lg: 4 },
        py: { xs: 2, lg: 3 },
        background: currentBrand().homeBackdrop,
        width: "100%",
        height: "100%",
        maxHeight: "100%",
        overflow: "hidden",
        boxSizing: "border-box",
      }}
    >
      <LogoMark style={{ width: LOGO_SIZE, height: LOGO_SIZE, marginBottom: "32px" }} />
      <Box
        data-testid="welcome-texts"
        sx={{
          display: "flex",
          flexDirection: "column",
          alignItems: "center",
          mt: { xs: 2, md: 4 },
          ...revealStyle(revealed),
        }}
      >
        <Typography variant="welcomeHero" component="h1" color="primary" sx={{ textAlign: "center", mb: 1 }}>
          Welcome to Plumo
        </Typography>
        <Typography
          variant="welcomeBody"
          color="primary"
          sx={{ textAlign: "center", opacity: 0.7, maxWidth: "min(420px, 80%)" }}
        >
          Play mobile games on the big screen
        </Typography>
      </Box>
    </Box>
  );
}
