// Sizes shared by the panels of the home screen, following the viewport.
export const LOGO_SIZE = "clamp(160px, 18vw, 280px)";
