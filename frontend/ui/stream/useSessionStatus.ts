// Follows one session's connection status and phone state for a screen:
// "connecting" until the session says otherwise. Used by the stream screen for
// the primary phone and by the split screen's second pane. A screen that
// starts its session again resets both, so that a new session does not show
// the last one's state.
import { useCallback, useEffect, useRef, useState } from "react";
import { initialPhoneState, type PhoneState } from "../../net/phoneState";
import type { SessionManager } from "../../net/sessionManager";

/** "unavailable": the host cannot run the session, so nothing will ever connect. */
export type ConnectionStatus = "connecting" | "connected" | "disconnected" | "unavailable";

export interface SessionStatusOptions {
  /** The name in log lines: "primary screen" or "secondary screen". */
  label: string;
  /** Adjusts a merged phone state before it is kept (the second pane keeps the primary's layout). */
  adjustPhoneState?: (state: PhoneState) => PhoneState;
  logPhoneState?: boolean;
}

export function useSessionStatus(session: SessionManager, initial: Partial<PhoneState>, options: SessionStatusOptions) {
  const [status, setStatus] = useState<ConnectionStatus>("connecting");
  const [phoneState, setPhoneState] = useState<PhoneState>(() => ({ ...initialPhoneState(), ...initial }));
  const initialRef = useRef(initial);
  useEffect(() => {
    initialRef.current = initial;
  });
  const { label, adjustPhoneState, logPhoneState = false } = options;

  useEffect(() => {
    const releases = [
      session.on("connected", () => {
        console.log(`${label} connected`);
        setStatus("connected");
      }),
      session.on("disconnected", () => {
        console.log(`${label} disconnected`);
        setStatus("disconnected");
      }),
      session.on("unavailable", () => setStatus("unavailable")),
      session.on("phoneState", (reported) => {
        if (logPhoneState) console.log(`${label} setPhoneState`, reported);
        setPhoneState((previous) => {
          const merged = { ...previous, ...reported };
          return adjustPhoneState ? adjustPhoneState(merged) : merged;
        });
      }),
    ];
    return () => {
      try {
        for (const release of releases) release();
      } catch (error) {
        console.error("Error during unsubscription:", error);
      }
    };
  }, [session, label, adjustPhoneState, logPhoneState]);

  /** Back to the state of a session that has only just started. */
  const reset = useCallback(() => {
    setStatus("connecting");
    setPhoneState({ ...initialPhoneState(), ...initialRef.current });
  }, []);

  return { status, phoneState, setPhoneState, reset };
}
