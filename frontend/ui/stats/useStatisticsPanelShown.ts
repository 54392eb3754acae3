// Whether the statistics panel shows: as the host was started (--stats), and
// toggled by the I key or a remote control's Info key.
import { useEffect, useState } from "react";
import { statisticsPanelAtStart } from "../../net/receiverStatistics";

const TOGGLE_KEYS = new Set(["i", "I", "Info"]);

export function useStatisticsPanelShown(): boolean {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    let toggled = false;
    statisticsPanelAtStart().then(
      (atStart) => {
        if (!toggled) setShown(atStart);
      },
      () => undefined,
    );
    const onKey = (event: KeyboardEvent) => {
      if (!TOGGLE_KEYS.has(event.key) || event.ctrlKey || event.altKey || event.metaKey || event.repeat) return;
      toggled = true;
      setShown((was) => !was);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  return shown;
}
