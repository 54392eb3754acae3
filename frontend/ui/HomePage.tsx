// Screen of the route "/": a holding screen until the pairing screen is built.
import { Box, Typography } from "@mui/material";

export function HomePage() {
  return (
    <Box sx={{ height: "100%", display: "flex", alignItems: "center", justifyContent: "center" }}>
      <Typography variant="welcomeHero" component="h1" color="primary">
        Plumo TV
      </Typography>
    </Box>
  );
}
