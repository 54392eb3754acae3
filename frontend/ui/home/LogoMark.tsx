// The Plumo mark: a ring around a play sign, drawn as one path in the
// theme's primary colour so that it follows the build's brand.
import type { CSSProperties } from "react";
import { useTheme } from "@mui/material/styles";

export const LOGO_PATH =
  "M4 64a60 60 0 1 0 120 0a60 60 0 1 0 -120 0Z" + "M16 64a48 48 0 1 0 96 0a48 48 0 1 0 -96 0Z" + "M52 40L92 64L52 88Z";

export function LogoMark({ style }: { style?: CSSProperties }) {
  const theme = useTheme();
  return (
    <svg viewBox="0 0 128 128" width={128} height={128} fill="none" style={style} role="img" aria-label="Plumo">
      <path d={LOGO_PATH} fill={theme.palette.primary.main} fillRule="evenodd" />
    </svg>
  );
}
