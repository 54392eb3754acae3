// The splash: the logo and a spinner over the whole screen while the screen
// gets ready; when the logo starts moving the panel shrinks to the left half,
// carrying the logo to where the welcome panel's logo will stand.
import Box from "@mui/material/Box";
import CircularProgress from "@mui/material/CircularProgress";
import { currentBrand } from "../brand";
import { LogoMark } from "./LogoMark";
import { EASING } from "./reveal";
import { CENTRED, CENTRED_COLUMN, LOGO_SIZE } from "./layout";

export function SplashPanel({ logoMoving }: { logoMoving: boolean }) {
  return (
    <Box
      data-testid="splash-panel"
      sx={{
        height: "100vh",
        width: logoMoving ? "50%" : "100%",
        transition: `width 1s ${EASING}`,
        ...CENTRED_COLUMN,
        padding: "clamp(1rem, 2.5vh, 2rem) clamp(1rem, 3vw, 3rem)",
        boxSizing: "border-box",
        background: currentBrand().homeBackdrop,
        overflow: "hidden",
      }}
    >
      <LogoMark
        style={{
          width: LOGO_SIZE,
          height: LOGO_SIZE,
          marginBottom: "clamp(0.5rem, 2vh, 1.5rem)",
          transition: `all 1s ${EASING}`,
        }}
      />
      <Box sx={{ height: "clamp(48px, 12vh, 150px)", ...CENTRED }}>
        <CircularProgress color="primary" size="clamp(48px, 6vw, 120px)" sx={{ marginBottom: "16px" }} />
      </Box>
    </Box>
  );
}
