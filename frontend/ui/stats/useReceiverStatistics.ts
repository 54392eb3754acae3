// Reads one role's receiver figures once a second while mounted and keeps
// the panel's figures from the last two readings. A role without a receiver
// (no second phone) or without a connection yet gives null.
import { useEffect, useState } from "react";
import {
  panelFigures,
  readReceiverStatistics,
  type ReceiverStatistics,
  type StatisticsPanelFigures,
} from "../../net/receiverStatistics";

export const STATISTICS_POLL_MS = 1000;

export function useReceiverStatistics(role: string): StatisticsPanelFigures | null {
  const [figures, setFigures] = useState<StatisticsPanelFigures | null>(null);
  useEffect(() => {
    let previous: ReceiverStatistics | null = null;
    let stopped = false;
    const poll = async () => {
      const reading = await readReceiverStatistics(role).catch(() => null);
      if (stopped) return;
      setFigures(reading ? panelFigures(previous, reading) : null);
      previous = reading;
    };
    void poll();
    const timer = setInterval(() => void poll(), STATISTICS_POLL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [role]);
  return figures;
}
