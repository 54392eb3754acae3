// The splash's exit: 500 ms after loading ends the logo starts moving (the
// splash shrinks to the left half in 1 s), and 1000 ms later the splash gives
// way to the two-panel layout for good. Loading that starts again before
// then cancels both steps; they start over when it ends.
import { useEffect, useState } from "react";

export const LOGO_MOVE_DELAY_MS = 500;
export const SPLASH_HIDE_DELAY_MS = 1500;

export interface SplashTimeline {
  splashShown: boolean;
  logoMoving: boolean;
}

export function useSplashTimeline(loading: boolean): SplashTimeline {
  const [logoMoving, setLogoMoving] = useState(false);
  const [splashShown, setSplashShown] = useState(true);

  useEffect(() => {
    if (loading) return;
    const moveTimer = setTimeout(() => setLogoMoving(true), LOGO_MOVE_DELAY_MS);
    const hideTimer = setTimeout(() => setSplashShown(false), SPLASH_HIDE_DELAY_MS);
    return () => {
      clearTimeout(moveTimer);
      clearTimeout(hideTimer);
    };
  }, [loading]);

  return { splashShown, logoMoving };
}
