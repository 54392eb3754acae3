// A notice over the whole viewport that stands in for every screen while the
// screen cannot be used (maintenance, the screen held by another tab): a
// pulsing icon, a heading and one line, centred on a dark veil.
import type { SvgIconComponent } from "@mui/icons-material";
import { Box, Typography } from "@mui/material";
import type { AriaRole } from "react";
import { pulse } from "./pulse";

export interface BlockingNoticeProps {
  icon: SvgIconComponent;
  /** The veil's colour, through which what lies beneath still shows a little. */
  background: string;
  heading: string;
  line: string;
  role?: AriaRole;
  testId?: string;
}

export function BlockingNotice({ icon: Icon, background, heading, line, role, testId }: BlockingNoticeProps) {
  return (
    <Box
      role={role}
      data-testid={testId}
      sx={{
        position: "fixed",
        top: 0,
        left: 0,
        width: "100vw",
        height: "100vh",
        zIndex: 9999,
        background,
        color: "#fff",
        padding: "32px",
        boxSizing: "border-box",
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        textAlign: "center",
      }}
    >
      <Icon sx={{ fontSize: 80, color: "orange", marginBottom: "16px", animation: `${pulse} 1.8s infinite` }} />
      <Typography variant="h5" gutterBottom>
        {heading}
      </Typography>
      <Typography variant="body2">{line}</Typography>
    </Box>
  );
}
