// One phone's statistics, in large light text on a dark translucent box so
// that it reads on a TV from across the room. It is drawn over the picture
// and takes no part in the layout, so the picture never moves for it.
import Box from "@mui/material/Box";
import type { StatisticsPanelFigures } from "../../net/receiverStatistics";
import { useReceiverStatistics } from "./useReceiverStatistics";

const NO_FIGURE = "…";

function whole(value: number | null, unit = ""): string {
  return value === null ? NO_FIGURE : `${Math.round(value)}${unit}`;
}

function signed(value: number | null, unit: string): string {
  if (value === null) return NO_FIGURE;
  const rounded = Math.round(value);
  return `${rounded > 0 ? "+" : ""}${rounded}${unit}`;
}

function decimal(value: number | null, digits: number, unit: string): string {
  return value === null ? NO_FIGURE : `${value.toFixed(digits)}${unit}`;
}

/** The panel's lines, label and figures, in reading order. */
export function statisticsLines(role: string, f: StatisticsPanelFigures): [string, string][] {
  return [
    [role, `${f.codec || NO_FIGURE} ${f.width}×${f.height}`],
    [
      "frames/s",
      `${whole(f.framesReceivedPerSecond)} received · ${whole(f.framesDecodedPerSecond)} decoded · ` +
        `${whole(f.framesShownPerSecond)} shown`,
    ],
    ["jitter buffer", `video ${whole(f.videoJitterBufferMs, " ms")} · audio ${whole(f.audioJitterBufferMs, " ms")}`],
    ["per frame", `decode ${decimal(f.decodeTimeMs, 1, " ms")} · display ${whole(f.displayTimeMs, " ms")}`],
    ["A/V skew", signed(f.avSkewMs, " ms")],
    [
      "loss",
      `${decimal(f.lossPercent, 1, " %")} (${f.packetsLost} lost) · ` +
        `${whole(f.retransmissionsPerSecond)} retransmitted/s · ${whole(f.nacksPerSecond)} NACK/s`,
    ],
    ["bitrate", decimal(f.megabitsPerSecond, 2, " Mbit/s")],
    ["ICE pair", f.candidatePair || NO_FIGURE],
  ];
}

export function StatisticsPanel({ role }: { role: string }) {
  const figures = useReceiverStatistics(role);
  if (!figures) return null;
  return (
    <Box
      data-testid={`statistics-panel-${role}`}
      sx={{
        backgroundColor: "rgba(0, 0, 0, 0.72)",
        color: "#ffffff",
        fontFamily: "monospace",
        fontSize: "max(18px, 2.4vh)",
        lineHeight: 1.35,
        padding: "0.6em 0.9em",
        borderRadius: "0.4em",
        display: "grid",
        gridTemplateColumns: "auto auto",
        columnGap: "1em",
      }}
    >
      {statisticsLines(role, figures).map(([label, value]) => (
        <Box component="div" key={label} sx={{ display: "contents" }}>
          <Box component="span" sx={{ color: "#9ecbff" }}>
            {label}
          </Box>
          <Box component="span" data-testid={`statistics-${label}`}>
            {value}
          </Box>
        </Box>
      ))}
    </Box>
  );
}
