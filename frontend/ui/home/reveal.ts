// The home screen's reveal: content mounts hidden and shifted down, and
// 500 ms later fades and slides into place over 1 s.
import { useEffect, useState } from "react";

export const REVEAL_DELAY_MS = 500;
export const EASING = "cubic-bezier(0.4,0,0.2,1)";

export function useRevealAfterMount(): boolean {
  const [revealed, setRevealed] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setRevealed(true), REVEAL_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return revealed;
}

export function revealStyle(revealed: boolean) {
  return {
    opacity: revealed ? 1 : 0,
    transform: revealed ? "translateY(0)" : "translateY(24px)",
    transition: `opacity 1s ${EASING}, transform 1s ${EASING}`,
  };
}
