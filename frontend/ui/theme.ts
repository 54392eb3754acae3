// The visual theme every screen refers to: palette, the welcome typography
// variants and the standard text styles, built for a colour mode.
import type { CSSProperties } from "react";
import { createTheme, type PaletteMode, type Theme } from "@mui/material/styles";
import { currentBrand } from "./brand";

declare module "@mui/material/styles" {
  interface TypographyVariants {
    welcomeHero: CSSProperties;
    welcomeHeading: CSSProperties;
    welcomeBody: CSSProperties;
  }
  interface TypographyVariantsOptions {
    welcomeHero?: CSSProperties;
    welcomeHeading?: CSSProperties;
    welcomeBody?: CSSProperties;
  }
}

declare module "@mui/material/Typography" {
  interface TypographyPropsVariantOverrides {
    welcomeHero: true;
    welcomeHeading: true;
    welcomeBody: true;
  }
}

const BODY_FONT = '"Work Sans", sans-serif';
const DISPLAY_FONT = '"Space Grotesk", "Work Sans", sans-serif';
const NO_EXTRA_SPACING = "normal";

export function createAppTheme(mode: PaletteMode | string): Theme {
  return createTheme({
    palette: {
      mode: mode as PaletteMode,
      background: { paper: "#121615", default: "#0f0f0f" },
      primary: { main: currentBrand().primaryColor, contrastText: "#ffffff" },
      secondary: { main: "#1E2221", contrastText: "#ffffff" },
      error: { main: "#ff4b4c", light: "#ff7900", dark: "#ffd632" },
      text: { primary: "#ffffff", secondary: "#cccccc" },
    },
    typography: {
      fontFamily: BODY_FONT,
      h4: { fontWeight: 400, fontSize: "2.125rem", lineHeight: 1.235, letterSpacing: NO_EXTRA_SPACING },
      h5: { fontWeight: 400, fontSize: "1.5rem", lineHeight: 1.334, letterSpacing: NO_EXTRA_SPACING },
      h6: { fontWeight: 500, fontSize: "1.25rem", lineHeight: 1.6, letterSpacing: NO_EXTRA_SPACING },
      body1: { fontWeight: 400, fontSize: "1rem", lineHeight: 1.5, letterSpacing: NO_EXTRA_SPACING },
      body2: { fontWeight: 400, fontSize: "0.875rem", lineHeight: 1.43, letterSpacing: NO_EXTRA_SPACING },
      button: {
        fontWeight: 500,
        fontSize: "0.875rem",
        lineHeight: 1.75,
        letterSpacing: NO_EXTRA_SPACING,
        textTransform: "uppercase",
      },
      welcomeHero: {
        fontFamily: DISPLAY_FONT,
        fontWeight: 700,
        fontSize: "clamp(1.6rem, min(3.8vw, 4vh), 3.2rem)",
        lineHeight: 1.1,
      },
      welcomeHeading: {
        fontFamily: DISPLAY_FONT,
        fontWeight: 700,
        fontSize: "clamp(1.1rem, min(2.6vw, 3vh), 2.2rem)",
        lineHeight: 1.2,
      },
      welcomeBody: {
        fontFamily: BODY_FONT,
        fontWeight: 400,
        fontSize: "clamp(0.85rem, min(1.6vw, 2.3vh), 1.35rem)",
        lineHeight: 1.45,
      },
    },
    components: {
      MuiPaper: { styleOverrides: { root: { background: "#1e2221" } } },
    },
  });
}
