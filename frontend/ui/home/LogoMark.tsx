// The Plumo mark: a ring around a play sign, drawn as one path in the
// theme's primary colour so that it follows the build's brand. The path is
// read from the mark's vector source, from which the build also makes the
// site icon and the logo and preview images.
import type { CSSProperties } from "react";
import { useTheme } from "@mui/material/styles";
import markSource from "../../assets/brand/mark.svg?raw";
import { markPathOf } from "./markPath";

export const LOGO_PATH = markPathOf(markSource);

export function LogoMark({ style }: { style?: CSSProperties }) {
  const theme = useTheme();
  return (
    <svg viewBox="0 0 128 128" width={128} height={128} fill="none" style={style} role="img" aria-label="Plumo">
      <path d={LOGO_PATH} fill={theme.palette.primary.main} fillRule="evenodd" />
    </svg>
  );
}
